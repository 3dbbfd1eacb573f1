// Values compiled into the client. Each one with a Vite variable can be set at
// build time; the defaults suit a local service.
import { getApiBaseUrl } from '@/core/api/settings';

/** The client's full version; comparisons use its first three numbers. */
export const APP_VERSION = '1.0.8.50';

const env = import.meta.env as Record<string, string | undefined>;

/** A build-time setting, or the fallback when it is unset or empty. */
export function setting(name: string, fallback: string): string {
  const value = env[name];
  return typeof value === 'string' && value !== '' ? value : fallback;
}

/** Address that receives bug reports from the error screen. */
export const SUPPORT_EMAIL = setting('VITE_SUPPORT_EMAIL', 'support@veltra-academy.example');

/** The web app's public address: the base of class share links and academy join links. */
export const PUBLIC_WEB_URL = setting('VITE_PUBLIC_WEB_URL', 'https://app.veltra-academy.example');

/** The product's download page, opened by the update overlays. */
export const DOWNLOAD_PAGE_URL = setting('VITE_DOWNLOAD_PAGE_URL', 'https://veltra-academy.example/get');

/**
 * Where error events go. Empty means the platform service's own intake, so a
 * host started against another service reports there too.
 */
export function crashReportEndpoint(): string {
  return setting('VITE_CRASH_REPORT_URL', `${getApiBaseUrl()}/api/crash-reports`);
}
