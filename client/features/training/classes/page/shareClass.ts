// The class page's share button: the class title and a link to its page.
import { PUBLIC_WEB_URL } from '@/core/config/appConfig';
import { translate } from '@/core/i18n/i18n';
import { showToast } from '@/core/ui/toastStore';

/** The link to a stored class's page; an occurrence is shared once stored, so always by id. */
export function classShareLink(id: number, base: string = PUBLIC_WEB_URL): string {
  return `${base.replace(/\/+$/, '')}/course-modal?id=${id}`;
}

/** The system share sheet where there is one, else the link copied with a toast. Dismissals are ignored. */
export async function shareClass(id: number, title: string): Promise<void> {
  const url = classShareLink(id);
  try {
    if (typeof navigator.share === 'function') {
      await navigator.share({ title, text: title, url });
      return;
    }
    await navigator.clipboard.writeText(`${title}\n${url}`);
    showToast({ type: 'success', title: translate('classes:courseModal.share.copied') });
  } catch {
    // Dismissed by the user or refused by the system: nothing to report.
  }
}
