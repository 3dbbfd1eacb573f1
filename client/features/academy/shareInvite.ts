import { translate } from '@/core/i18n/i18n';
import { PUBLIC_WEB_URL, setting } from '@/core/config/appConfig';
import { presentAlert } from '@/core/ui/alertStore';
import { joinLink } from '@/features/academy/membership';

/** The product's universal download link. */
export const APP_DOWNLOAD_LINK = setting('VITE_APP_DOWNLOAD_LINK', 'https://veltra-academy.example/get');

export function inviteMessage(academyName: string, joinCode: string): { title: string; message: string } {
  const appName = translate('common:app.name');
  return {
    title: translate('common:shareInvite.title', { appName }),
    message: translate('common:shareInvite.message', {
      appName,
      academyName,
      deeplink: joinLink(PUBLIC_WEB_URL, joinCode),
      joinCode,
      appLink: APP_DOWNLOAD_LINK,
    }),
  };
}

/**
 * Shares the academy's invitation through the system share sheet. A dismissed
 * or failed share is ignored.
 * @keep for the invite buttons of the members and academy screens
 */
export async function shareInviteCode(academyName: string, joinCode: string | null | undefined): Promise<void> {
  if (!joinCode) {
    presentAlert(translate('common:errors.title'), translate('errors:shareInviteCode.notAvailable'), [{ text: translate('common:buttons.ok') }]);
    return;
  }
  const { title, message } = inviteMessage(academyName, joinCode);
  try {
    if (typeof navigator.share === 'function') await navigator.share({ title, text: message });
    else await navigator.clipboard.writeText(message);
  } catch {
    // Dismissed by the user or refused by the system: nothing to report.
  }
}

/** Copies the join link, as the sidebar does. */
export async function copyInviteLink(joinCode: string): Promise<boolean> {
  try {
    await navigator.clipboard.writeText(joinLink(PUBLIC_WEB_URL, joinCode));
    return true;
  } catch {
    return false;
  }
}

