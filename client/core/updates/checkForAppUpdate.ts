import { isDesktopHost } from '@/core/api/hostBridge';
import type { DownloadEvent } from './updaterBridge';

// These texts are shown in French whatever the interface language.
const DIALOG_TITLE = 'Mise à jour disponible';
const offerMessage = (version: string, notes: string | null) =>
  `Une nouvelle version (${version}) est disponible.\n\n${notes ?? ''}`;

let startedThisPage = false;

/**
 * Offers a newer signed release of the desktop application, once per page load.
 * Outside the desktop host it does nothing. Every failure is swallowed: the user
 * keeps working with the installed version and the next page load asks again.
 */
export async function checkForAppUpdate(): Promise<void> {
  if (!isDesktopHost() || startedThisPage) return;
  startedThisPage = true;
  try {
    // Loaded on demand: browsers never fetch these chunks.
    const [updater, dialog, hostProcess] = await Promise.all([
      import('./updaterBridge'),
      import('./dialogBridge'),
      import('./processBridge'),
    ]);
    const offer = await updater.check();
    if (!offer) return;

    const confirmed = await dialog.ask(offerMessage(offer.version, offer.body), { title: DIALOG_TITLE, kind: 'info' });
    if (!confirmed) return;

    let received = 0;
    await updater.downloadAndInstall(offer, (event: DownloadEvent) => {
      if (event.event === 'Progress') received += event.data.chunkLength;
      if (event.event === 'Finished') console.info(`[Updater] downloaded ${received} bytes of ${offer.version}`);
    });
    await hostProcess.restart();
  } catch (error) {
    console.warn('[Updater] update skipped:', error);
  }
}
