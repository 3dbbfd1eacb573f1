// A link that a signed-out visitor opened (an academy invitation, a check-in
// QR code) is saved before the sign-in screen and reopened once signed in.
import { PLAIN_STORAGE_KEYS, plainStorage, type PlatformStorage } from '@/core/stores/platformStorage';

/** Only paths inside this app: one leading slash, never a scheme or another host. */
export function isInAppPath(link: string): boolean {
  return /^\/(?![/\\])/.test(link) && ![...link].some((c) => c.charCodeAt(0) < 0x20);
}

export function savePendingDeepLink(link: string, storage: PlatformStorage = plainStorage): Promise<void> {
  return storage.setItem(PLAIN_STORAGE_KEYS.pendingDeeplink, link);
}

/** Reads and forgets the saved link; a link that is not an in-app path is dropped. */
export async function takePendingDeepLink(storage: PlatformStorage = plainStorage): Promise<string | null> {
  const link = await storage.getItem(PLAIN_STORAGE_KEYS.pendingDeeplink);
  if (link === null) return null;
  await storage.removeItem(PLAIN_STORAGE_KEYS.pendingDeeplink);
  return isInAppPath(link) ? link : null;
}
