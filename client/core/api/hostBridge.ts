/** The object the desktop host installs before any page script runs. */
export interface HostBridge {
  invoke(cmd: string, args?: object): Promise<unknown>;
  /** Set only when the host was started with VELTRA_API_BASE_URL. */
  readonly apiBaseUrl?: string;
}

declare global {
  interface Window {
    __VELTRA_HOST__?: HostBridge;
    __VELTRA_IPC__?: HostBridge;
  }
}

/** The host's bridge object, under either of its two global names. */
export function getHostBridge(): HostBridge | undefined {
  if (typeof window === 'undefined') return undefined;
  return window.__VELTRA_HOST__ ?? window.__VELTRA_IPC__;
}

// Read at every call: the bridge is installed before the bundle runs, so the
// answer never changes within a page, and tests can install a stand-in.
export function isDesktopHost(): boolean {
  return getHostBridge() !== undefined;
}

export function isWebBrowser(): boolean {
  return !isDesktopHost();
}

/** Invokes a host command; fails when the page runs in an ordinary browser. */
export function invokeHost(cmd: string, args?: object): Promise<unknown> {
  const bridge = getHostBridge();
  if (!bridge || typeof bridge.invoke !== 'function') {
    return Promise.reject(new Error(`Desktop host bridge unavailable for ${cmd}`));
  }
  return bridge.invoke(cmd, args);
}
