import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_MAPS_SEARCH_URL, loadMapsSearchBase, resetMapsSearchBase } from '@/core/maps/mapsSearchBase';
import { mapsSearchUrl, openMaps } from '@/core/maps/openMaps';
import { useAlertStore } from '@/core/ui/alertStore';
import { withTestServer } from '@/tests/serverSetup';

const server = withTestServer({ language: 'en' });
const STAND_IN = 'http://127.0.0.1:8787/api/dev/maps/search/';

function serveConfig(mapsSearchUrl: unknown): void {
  server.route('GET', '/api/config', () => ({ body: { data: { maintenance: false, mapsSearchUrl } } }));
}

const alerts = () => useAlertStore.getState().queue.map(({ title, message }) => ({ title, message }));
let opened: ReturnType<typeof vi.fn<(...args: unknown[]) => void>>;

beforeEach(() => {
  resetMapsSearchBase();
  opened = vi.fn<(...args: unknown[]) => void>();
  vi.spyOn(window, 'open').mockImplementation((...args) => {
    opened(...args);
    return null;
  });
});

afterEach(() => {
  useAlertStore.setState({ queue: [] });
});

describe('the search page of an address', () => {
  it.each([
    ['a street address', STAND_IN, '12 Rue de la Roquette, 75011 Paris, France', `${STAND_IN}?api=1&query=12%20Rue%20de%20la%20Roquette%2C%2075011%20Paris%2C%20France`],
    ['characters that mean something in an address bar', DEFAULT_MAPS_SEARCH_URL, 'Hall A & B #2 ?/=+', `${DEFAULT_MAPS_SEARCH_URL}?api=1&query=Hall%20A%20%26%20B%20%232%20%3F%2F%3D%2B`],
    ['accents', DEFAULT_MAPS_SEARCH_URL, 'Côté Saône', `${DEFAULT_MAPS_SEARCH_URL}?api=1&query=C%C3%B4t%C3%A9%20Sa%C3%B4ne`],
    ['a search address that already has a query', 'https://maps.example/search?hl=fr', 'Lyon', 'https://maps.example/search?hl=fr&api=1&query=Lyon'],
  ])('%s', (_label, base, address, url) => {
    expect(mapsSearchUrl(base, address)).toBe(url);
  });
});

describe('opening an address in maps', () => {
  it.each([
    ['empty', ''],
    ['blank', ' \t\n'],
    ['missing', null],
    ['undefined', undefined],
  ])('an %s address opens nothing and says there is no address', async (_label, address) => {
    serveConfig(STAND_IN);
    expect(await openMaps(address)).toBe(false);
    expect(opened).not.toHaveBeenCalled();
    expect(alerts()).toEqual([{ title: 'Error', message: 'No address available' }]);
  });

  it('opens the search the service names, in a new browsing context without opener', async () => {
    serveConfig(STAND_IN);
    expect(await openMaps('48 Boulevard Voltaire, 75011 Paris')).toBe(true);
    expect(opened).toHaveBeenCalledWith(`${STAND_IN}?api=1&query=48%20Boulevard%20Voltaire%2C%2075011%20Paris`, '_blank', 'noopener,noreferrer');
    expect(alerts()).toEqual([]);
  });

  it('opens a search the service names by a path on itself', async () => {
    serveConfig('/api/dev/maps/search/');
    expect(await openMaps('Lyon')).toBe(true);
    expect(opened).toHaveBeenCalledWith(`${server.url}/api/dev/maps/search/?api=1&query=Lyon`, '_blank', 'noopener,noreferrer');
  });

  it.each([
    ['the service cannot be reached', () => server.route('GET', '/api/config', () => ({ drop: true }))],
    ['the service fails', () => server.route('GET', '/api/config', () => ({ status: 500, body: {} }))],
    ['the answer names no search', () => serveConfig(undefined)],
    ['the answer names something that is not a web address', () => serveConfig('javascript:alert(1)')],
    ['the answer names another host without a scheme', () => serveConfig('//maps.example/search/')],
  ])('opens the public search when %s', async (_label, arrange) => {
    arrange();
    expect(await openMaps('Lyon')).toBe(true);
    expect(opened).toHaveBeenCalledWith(`${DEFAULT_MAPS_SEARCH_URL}?api=1&query=Lyon`, '_blank', 'noopener,noreferrer');
  });

  it('asks the service again after a failure, and only once after a success', async () => {
    server.route('GET', '/api/config', () => ({ status: 503, body: {} }));
    expect(await loadMapsSearchBase()).toBe(DEFAULT_MAPS_SEARCH_URL);
    serveConfig(STAND_IN);
    expect(await loadMapsSearchBase()).toBe(STAND_IN);
    await openMaps('Lyon');
    expect(server.requests.filter((request) => request.path === '/api/config')).toHaveLength(2);
  });

  it('says the page could not be opened when the system refuses it', async () => {
    serveConfig(STAND_IN);
    vi.spyOn(window, 'open').mockImplementation(() => {
      throw new Error('blocked');
    });
    expect(await openMaps('Lyon')).toBe(false);
    expect(alerts()).toEqual([{ title: 'Error', message: 'Unable to open Google Maps' }]);
  });
});
