import { invokeHost } from '@/core/api/hostBridge';

/** What `plugin:updater|check` answers when a newer signed release exists. */
export interface UpdateOffer {
  rid: number;
  currentVersion: string;
  version: string;
  date: string | null;
  body: string | null;
  rawJson: Record<string, unknown>;
}

/** Progress streamed by the host while it downloads the release archive. */
export type DownloadEvent =
  | { event: 'Started'; data: { contentLength: number | null } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished' };

function isOffer(value: unknown): value is UpdateOffer {
  if (typeof value !== 'object' || value === null) return false;
  const offer = value as Record<string, unknown>;
  return typeof offer.rid === 'number' && typeof offer.version === 'string';
}

/** The offered release, or null when the installed version is the newest. */
export async function check(): Promise<UpdateOffer | null> {
  const result = await invokeHost('plugin:updater|check', {});
  if (result === null || result === undefined) return null;
  if (!isOffer(result)) throw new Error('Unexpected answer from plugin:updater|check');
  return result;
}

/** Downloads, verifies and installs the offered release; the host refuses unsigned archives. */
export async function downloadAndInstall(
  offer: UpdateOffer,
  onEvent: (event: DownloadEvent) => void,
): Promise<void> {
  await invokeHost('plugin:updater|download_and_install', { rid: offer.rid, onEvent });
}
