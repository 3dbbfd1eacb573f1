// Which text a refused check-in shows. The service's stable `code` decides
// when it sends one; otherwise words of its message, read without accents or
// case, in a fixed order.

const CODE_KEYS: Record<string, string> = {
  qr_token_not_found: 'classes:qrAttendance.errors.invalidOrExpired',
  qr_token_expired: 'classes:qrAttendance.errors.expired',
  not_enrolled: 'classes:qrAttendance.errors.notEnrolled',
  already_validated: 'classes:qrAttendance.errors.alreadyValidated',
  outside_window: 'classes:qrAttendance.errors.outsideWindow',
  enrollment_canceled: 'classes:qrAttendance.errors.enrollmentCanceled',
  class_canceled: 'classes:qrAttendance.errors.enrollmentCanceled',
};

const WORD_KEYS: readonly (readonly [readonly string[], string])[] = [
  [['not found', 'introuvable'], 'classes:qrAttendance.errors.invalidOrExpired'],
  [['expired', 'expire'], 'classes:qrAttendance.errors.expired'],
  [['not enrolled', 'inscrit'], 'classes:qrAttendance.errors.notEnrolled'],
  [['already', 'deja'], 'classes:qrAttendance.errors.alreadyValidated'],
  [['window', 'fenetre', 'temps'], 'classes:qrAttendance.errors.outsideWindow'],
  [['canceled', 'annulee'], 'classes:qrAttendance.errors.enrollmentCanceled'],
];

export const plainText = (text: string) => text.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase();

/** What to show: a catalogue key, or the service's own message when nothing matches. */
export type RefusalText = { key: string } | { message: string };

export function refusalText(message: string | undefined, code?: string): RefusalText {
  if (code && CODE_KEYS[code]) return { key: CODE_KEYS[code] };
  const plain = plainText(message ?? '');
  for (const [words, key] of WORD_KEYS) {
    if (words.some((word) => plain.includes(word))) return { key };
  }
  return message ? { message } : { key: 'common:errors.generic' };
}
