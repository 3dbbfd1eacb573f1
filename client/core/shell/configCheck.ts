// The check of the service's configuration: maintenance and required versions.
import { create } from 'zustand';
import { getApiBaseUrl } from '@/core/api/settings';
import { PLAIN_STORAGE_KEYS, plainStorage, type PlatformStorage } from '@/core/stores/platformStorage';
import { APP_VERSION } from '@/core/config/appConfig';
import { isVersionLower } from '@/core/shell/version';

export const CONFIG_CHECK_INTERVAL_MS = 60_000;
export const CONFIG_REQUEST_TIMEOUT_MS = 10_000;

/** The `data` member of GET /api/config. */
export interface ServiceConfig {
  maintenance?: boolean;
  maintenanceMessage?: string | null;
  androidAppLastVersion?: string | null;
  androidAppLastMandatoryVersion?: string | null;
}

export interface ConfigOverlayState {
  /** Set while the service is in maintenance; `message` null means the default text. */
  maintenance: { message: string | null } | null;
  mandatoryUpdate: boolean;
  optionalUpdate: boolean;
  closeOptionalUpdate: () => void;
}

export const useConfigOverlayStore = create<ConfigOverlayState>()((set) => ({
  maintenance: null,
  mandatoryUpdate: false,
  optionalUpdate: false,
  closeOptionalUpdate: () => set({ optionalUpdate: false }),
}));

/** Plain call: no bearer token, no language, its own short time-out. */
export async function fetchServiceConfig(timeoutMs = CONFIG_REQUEST_TIMEOUT_MS): Promise<ServiceConfig> {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), timeoutMs);
  try {
    const response = await fetch(`${getApiBaseUrl()}/api/config`, { signal: controller.signal });
    if (!response.ok) throw new Error(`config answered ${response.status}`);
    const body = (await response.json()) as { data?: ServiceConfig } | null;
    if (!body || typeof body !== 'object' || typeof body.data !== 'object' || body.data === null) {
      throw new Error('config answer without data');
    }
    return body.data;
  } finally {
    clearTimeout(timer);
  }
}

export interface ConfigCheckerDeps {
  fetchConfig: () => Promise<ServiceConfig>;
  storage: PlatformStorage;
  now: () => number;
  version: string;
  overlays: { setState: (partial: Partial<ConfigOverlayState>) => void };
}

export interface ConfigChecker {
  /** Resolves when the run is over; never rejects. */
  run: (force: boolean) => Promise<void>;
}

export function createConfigChecker(deps: ConfigCheckerDeps): ConfigChecker {
  let inProgress = false;
  // The optional sheet is offered at most once per page life.
  let optionalShown = false;

  async function checkedRecently(): Promise<boolean> {
    const saved = await deps.storage.getItem(PLAIN_STORAGE_KEYS.lastConfigCheck);
    if (!saved) return false;
    const at = Date.parse(saved);
    return !Number.isNaN(at) && deps.now() - at < CONFIG_CHECK_INTERVAL_MS;
  }

  function apply(config: ServiceConfig): void {
    if (config.maintenance === true) {
      const message = typeof config.maintenanceMessage === 'string' && config.maintenanceMessage !== '' ? config.maintenanceMessage : null;
      deps.overlays.setState({ maintenance: { message }, mandatoryUpdate: false, optionalUpdate: false });
      return;
    }
    deps.overlays.setState({ maintenance: null });
    if (isVersionLower(deps.version, config.androidAppLastMandatoryVersion)) {
      deps.overlays.setState({ mandatoryUpdate: true, optionalUpdate: false });
      return;
    }
    deps.overlays.setState({ mandatoryUpdate: false });
    if (!optionalShown && isVersionLower(deps.version, config.androidAppLastVersion)) {
      optionalShown = true;
      deps.overlays.setState({ optionalUpdate: true });
    }
  }

  return {
    async run(force) {
      if (inProgress) return;
      inProgress = true;
      try {
        if (!force && (await checkedRecently())) return;
        const config = await deps.fetchConfig();
        await deps.storage.setItem(PLAIN_STORAGE_KEYS.lastConfigCheck, new Date(deps.now()).toISOString());
        apply(config);
      } catch {
        // Unreachable or malformed: nothing changes on screen.
      } finally {
        inProgress = false;
      }
    },
  };
}

/** The page's one checker. */
export const configChecker = createConfigChecker({
  fetchConfig: () => fetchServiceConfig(),
  storage: plainStorage,
  now: () => Date.now(),
  version: APP_VERSION,
  overlays: useConfigOverlayStore,
});
