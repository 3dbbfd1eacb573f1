import { hasTranslation, translate } from '@/core/i18n/i18n';

const WHOLE_TECHNICAL_TEXTS = [
  /^request failed with status(?: code)? ?\d+$/i,
  /^network error$/i,
  /^timeout of \d+ms exceeded$/i,
];
const TECHNICAL_FRAGMENTS = /ECONNREFUSED|ERR_NETWORK|ETIMEDOUT/i;

/** Texts produced by the transport rather than written for users. */
export function isTechnicalMessage(text: string | null | undefined): boolean {
  if (text === null || text === undefined) return true;
  const trimmed = text.trim();
  if (trimmed === '') return true;
  if (WHOLE_TECHNICAL_TEXTS.some((pattern) => pattern.test(trimmed))) return true;
  return TECHNICAL_FRAGMENTS.test(trimmed);
}

export function getMessageForStatusCode(status: number): string {
  const key = `errors:http.${status}`;
  return hasTranslation(key) ? translate(key) : translate('errors:http.default');
}

function transportFailureMessage(transportMessage: string | undefined): string {
  if (transportMessage && /timeout/i.test(transportMessage)) return translate('errors:http.timeout');
  return translate('errors:http.network');
}

/** The text a user sees for a failed call. */
export function getFriendlyErrorMessage(
  serverMessage: string | null | undefined,
  transportMessage: string | undefined,
  status: number | undefined,
): string {
  if (serverMessage && !isTechnicalMessage(serverMessage)) return serverMessage;
  if (status !== undefined) return getMessageForStatusCode(status);
  return transportFailureMessage(transportMessage);
}

/** Like getFriendlyErrorMessage, preferring a text written for the screen's context. */
export function getFriendlyErrorMessageWithContext(
  context: string,
  serverMessage: string | null | undefined,
  transportMessage: string | undefined,
  status: number | undefined,
): string {
  if (serverMessage && !isTechnicalMessage(serverMessage)) return serverMessage;
  if (status !== undefined) {
    const key = `errors:context.${context}.${status}`;
    if (hasTranslation(key)) return translate(key);
  }
  return getFriendlyErrorMessage(serverMessage, transportMessage, status);
}

/** Turns the service's lock-out message (it names the lock time, e.g. 15m or 1h) into a text. */
export function translateRateLimitMessage(text: string | null | undefined): string {
  const source = text ?? '';
  const minutesMatch = /(\d+)m(?:\d+s)?/.exec(source);
  const hoursMatch = /(\d+)h/.exec(source);
  if (!minutesMatch && !hoursMatch) return translate('errors:rateLimit.default');
  const hours = hoursMatch ? Number(hoursMatch[1]) : 0;
  if (hours > 0) return translate('errors:rateLimit.hours', { hours });
  const minutes = minutesMatch ? Number(minutesMatch[1]) : 0;
  return translate('errors:rateLimit.minutes', { minutes });
}
