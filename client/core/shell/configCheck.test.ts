import { describe, expect, it, vi } from 'vitest';
import { createConfigChecker, type ConfigOverlayState, type ServiceConfig } from '@/core/shell/configCheck';
import { createLocalPlatformStorage } from '@/core/stores/platformStorage';

function memoryStorage(): Storage {
  const map = new Map<string, string>();
  return {
    get length() {
      return map.size;
    },
    clear: () => map.clear(),
    getItem: (key) => map.get(key) ?? null,
    key: (index) => [...map.keys()][index] ?? null,
    removeItem: (key) => void map.delete(key),
    setItem: (key, value) => void map.set(key, value),
  };
}

function setup(config: ServiceConfig | (() => Promise<ServiceConfig>), version = '1.0.8.50') {
  let now = Date.parse('2026-03-01T10:00:00Z');
  const backing = memoryStorage();
  const overlay: Pick<ConfigOverlayState, 'maintenance' | 'mandatoryUpdate' | 'optionalUpdate'> = {
    maintenance: null,
    mandatoryUpdate: false,
    optionalUpdate: false,
  };
  const fetchConfig = vi.fn(typeof config === 'function' ? config : async () => config);
  const checker = createConfigChecker({
    fetchConfig,
    storage: createLocalPlatformStorage(() => backing),
    now: () => now,
    version,
    overlays: { setState: (partial) => Object.assign(overlay, partial) },
  });
  return { checker, overlay, fetchConfig, backing, advance: (ms: number) => (now += ms) };
}

const current = { maintenance: false, androidAppLastVersion: '1.0.8', androidAppLastMandatoryVersion: '1.0.0' };

describe('configuration check', () => {
  it('asks at most once a minute unless forced', async () => {
    const { checker, fetchConfig, advance } = setup(current);
    await checker.run(true);
    await checker.run(false);
    advance(59_999);
    await checker.run(false);
    expect(fetchConfig).toHaveBeenCalledTimes(1);
    await checker.run(true);
    expect(fetchConfig).toHaveBeenCalledTimes(2);
    advance(60_000);
    await checker.run(false);
    expect(fetchConfig).toHaveBeenCalledTimes(3);
  });

  it('skips a run while another is in progress', async () => {
    let release: (value: ServiceConfig) => void = () => {};
    const { checker, fetchConfig } = setup(() => new Promise<ServiceConfig>((resolve) => (release = resolve)));
    const first = checker.run(true);
    await checker.run(true);
    release(current);
    await first;
    expect(fetchConfig).toHaveBeenCalledTimes(1);
  });

  it('saves the time only after an answer, so a failure is retried at the next activation', async () => {
    let fail = true;
    const { checker, fetchConfig, backing } = setup(async () => {
      if (fail) throw new Error('offline');
      return current;
    });
    await checker.run(false);
    expect(backing.getItem('@veltra_academy:last_config_check')).toBeNull();
    fail = false;
    await checker.run(false);
    expect(fetchConfig).toHaveBeenCalledTimes(2);
    expect(backing.getItem('@veltra_academy:last_config_check')).toBe('2026-03-01T10:00:00.000Z');
  });

  it('shows maintenance with the service message or the default text, and hides the update screens', async () => {
    const { checker, overlay } = setup({ ...current, maintenance: true, maintenanceMessage: 'Back at noon', androidAppLastMandatoryVersion: '9.0.0' });
    await checker.run(true);
    expect(overlay).toEqual({ maintenance: { message: 'Back at noon' }, mandatoryUpdate: false, optionalUpdate: false });

    const plain = setup({ ...current, maintenance: true });
    await plain.checker.run(true);
    expect(plain.overlay.maintenance).toEqual({ message: null });
  });

  it('lifts maintenance when a later check finds none', async () => {
    let config: ServiceConfig = { ...current, maintenance: true };
    const { checker, overlay } = setup(async () => config);
    await checker.run(true);
    expect(overlay.maintenance).not.toBeNull();
    config = current;
    await checker.run(true);
    expect(overlay.maintenance).toBeNull();
  });

  it.each([
    ['equal mandatory version', { androidAppLastMandatoryVersion: '1.0.8', androidAppLastVersion: '1.0.8' }, false, false],
    ['mandatory one patch higher', { androidAppLastMandatoryVersion: '1.0.9', androidAppLastVersion: '1.0.9' }, true, false],
    ['newer optional version', { androidAppLastMandatoryVersion: '1.0.0', androidAppLastVersion: '1.1.0' }, false, true],
  ])('%s', async (_name, versions, mandatory, optional) => {
    const { checker, overlay } = setup({ maintenance: false, ...versions });
    await checker.run(true);
    expect(overlay.mandatoryUpdate).toBe(mandatory);
    expect(overlay.optionalUpdate).toBe(optional);
  });

  it('offers the optional update once per page life', async () => {
    const { checker, overlay } = setup({ ...current, androidAppLastVersion: '1.2.0' });
    await checker.run(true);
    expect(overlay.optionalUpdate).toBe(true);
    overlay.optionalUpdate = false;
    await checker.run(true);
    expect(overlay.optionalUpdate).toBe(false);
  });

  it('leaves the screens as they are when the call fails', async () => {
    let fail = false;
    const { checker, overlay } = setup(async () => {
      if (fail) throw new Error('timeout');
      return { ...current, maintenance: true };
    });
    await checker.run(true);
    fail = true;
    await checker.run(true);
    expect(overlay.maintenance).toEqual({ message: null });
  });
});
