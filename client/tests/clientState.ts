import { vi } from 'vitest';
import { setAlertPresenter, type AlertButton } from '@/core/api/alertPresenter';
import type { HostBridge } from '@/core/api/hostBridge';
import { pageLocation } from '@/core/api/pageLocation';
import { queryClient } from '@/core/api/queryClient';
import { resetAppSession } from '@/core/api/session';
import { useAuthStore } from '@/core/stores/authStore';
import { useProfileStore } from '@/core/stores/profileStore';

export interface ShownAlert {
  title: string;
  message: string;
  buttons: AlertButton[];
}

/** What a test observes of the page: alerts shown and location replacements. */
export interface PageObserver {
  alerts: ShownAlert[];
  locations: string[];
}

/** Puts the client back into the state of a freshly loaded page in a browser. */
export function resetClientState(): PageObserver {
  removeHostBridge();
  resetAppSession();
  useAuthStore.setState({
    token: null,
    refreshToken: null,
    expiresAt: null,
    isLoggingOut: false,
    hasCookieSession: false,
    isLoading: false,
    pushToken: null,
  });
  useProfileStore.getState().clearProfile();
  queryClient.clear();
  window.localStorage.clear();

  const observer: PageObserver = { alerts: [], locations: [] };
  setAlertPresenter((title, message, buttons) => observer.alerts.push({ title, message, buttons }));
  vi.spyOn(pageLocation, 'replace').mockImplementation((path) => {
    observer.locations.push(path);
  });
  return observer;
}

/** Stands in for the desktop host's document-start script. */
export function installHostBridge(bridge: HostBridge): void {
  const frozen = Object.freeze(bridge);
  Object.defineProperty(window, '__VELTRA_HOST__', { value: frozen, configurable: true, writable: false });
  Object.defineProperty(window, '__VELTRA_IPC__', { value: frozen, configurable: true, writable: false });
}

export function removeHostBridge(): void {
  delete (window as { __VELTRA_HOST__?: HostBridge }).__VELTRA_HOST__;
  delete (window as { __VELTRA_IPC__?: HostBridge }).__VELTRA_IPC__;
}

/** A credential store in memory, reached through the bridge's command family. */
export function createCredentialBridge(options: { failing?: boolean; apiBaseUrl?: string } = {}) {
  const entries = new Map<string, string>();
  const calls: Array<{ cmd: string; args: unknown }> = [];
  const bridge: HostBridge = {
    ...(options.apiBaseUrl ? { apiBaseUrl: options.apiBaseUrl } : {}),
    invoke: async (cmd, args) => {
      calls.push({ cmd, args });
      const { key, value } = (args ?? {}) as { key?: string; value?: string };
      if (options.failing) throw new Error('No secret service available');
      if (cmd === 'plugin:credentials|get') return entries.get(key ?? '') ?? null;
      if (cmd === 'plugin:credentials|set') {
        entries.set(key ?? '', value ?? '');
        return null;
      }
      if (cmd === 'plugin:credentials|delete') {
        entries.delete(key ?? '');
        return null;
      }
      throw new Error(`Command ${cmd} not allowed`);
    },
  };
  return { bridge, entries, calls };
}

export const inMinutes = (minutes: number) => new Date(Date.now() + minutes * 60_000).toISOString();
