// Where directions open: the maps web search the service names in GET
// /api/config (a local stand-in during development and tests, named by its
// path on the service), else the public one.
import { getApiBaseUrl } from '@/core/api/settings';

export const DEFAULT_MAPS_SEARCH_URL = 'https://www.google.com/maps/search/';

let known: string | null = null;
let loading: Promise<string> | null = null;

/** The search address once read, for a click that must open its page at once. */
export function knownMapsSearchBase(): string | null {
  return known;
}

/**
 * Reads the search address from the service once. An unreachable service or an
 * answer without one gives the public search, and the next call asks again.
 */
export function loadMapsSearchBase(): Promise<string> {
  if (known !== null) return Promise.resolve(known);
  loading ??= (async () => {
    try {
      const response = await fetch(`${getApiBaseUrl()}/api/config`);
      const body = response.ok ? ((await response.json()) as { data?: { mapsSearchUrl?: unknown } } | null) : null;
      const named = body?.data?.mapsSearchUrl;
      if (typeof named === 'string' && /^(https?:\/\/|\/[^/])/.test(named)) {
        // A path is on the service itself.
        known = named.startsWith('/') ? `${getApiBaseUrl()}${named}` : named;
        return known;
      }
    } catch {
      // Unreachable: the public search this time.
    } finally {
      loading = null;
    }
    return DEFAULT_MAPS_SEARCH_URL;
  })();
  return loading;
}

/** Forgets the address read (tests). */
export function resetMapsSearchBase(): void {
  known = null;
  loading = null;
}
