// Opening an address in maps: the web search for it, in the system browser
// (the desktop host hands a window.open to the browser; a web page opens a tab).
import { translate } from '@/core/i18n/i18n';
import { knownMapsSearchBase, loadMapsSearchBase } from '@/core/maps/mapsSearchBase';
import { presentAlert } from '@/core/ui/alertStore';

/** The search page of an address under a search address. */
export function mapsSearchUrl(base: string, address: string): string {
  return `${base}${base.includes('?') ? '&' : '?'}api=1&query=${encodeURIComponent(address)}`;
}

function alertMaps(messageKey: string): void {
  presentAlert(translate('errors:maps.title'), translate(messageKey), [{ text: translate('common:buttons.ok') }]);
}

/**
 * Opens the maps search for the address; a blank address, or a page the
 * system will not open, is reported in an alert. Resolves to whether the
 * page was handed to the system.
 */
export async function openMaps(address: string | null | undefined): Promise<boolean> {
  if (typeof address !== 'string' || address.trim() === '') {
    alertMaps('errors:maps.noAddress');
    return false;
  }
  const base = knownMapsSearchBase() ?? (await loadMapsSearchBase());
  try {
    // No opener, no referrer: the maps page learns nothing of the app.
    window.open(mapsSearchUrl(base, address), '_blank', 'noopener,noreferrer');
    return true;
  } catch {
    alertMaps('errors:maps.cannotOpenGoogleMaps');
    return false;
  }
}
