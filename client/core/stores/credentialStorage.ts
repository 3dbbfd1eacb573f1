import { invokeHost } from '@/core/api/hostBridge';
import type { PlatformStorage } from '@/core/stores/platformStorage';

/**
 * The operating system's credential store, reached through the desktop host.
 * Without a running secret service the host refuses; that reads as "nothing
 * stored" and nothing is written elsewhere in the clear.
 */
export const credentialStorage: PlatformStorage = {
  async getItem(key) {
    try {
      const value = await invokeHost('plugin:credentials|get', { key });
      return typeof value === 'string' ? value : null;
    } catch {
      return null;
    }
  },
  async setItem(key, value) {
    try {
      await invokeHost('plugin:credentials|set', { key, value });
    } catch {
      // Ignored: the session stays in memory for this run.
    }
  },
  async removeItem(key) {
    try {
      await invokeHost('plugin:credentials|delete', { key });
    } catch {
      // Ignored like a failed write.
    }
  },
};
