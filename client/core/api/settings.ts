import { getHostBridge } from '@/core/api/hostBridge';

const DEFAULT_API_BASE_URL = 'http://127.0.0.1:8787';

/**
 * The platform service's base URL: the host's override when it has one,
 * otherwise the value compiled in from VITE_API_BASE_URL.
 */
export function getApiBaseUrl(): string {
  const fromHost = getHostBridge()?.apiBaseUrl;
  if (typeof fromHost === 'string' && fromHost !== '') return stripTrailingSlash(fromHost);
  const compiled = import.meta.env.VITE_API_BASE_URL;
  return stripTrailingSlash(typeof compiled === 'string' && compiled !== '' ? compiled : DEFAULT_API_BASE_URL);
}

/**
 * The payment provider's publishable key, compiled in from VITE_STRIPE_PUBLISHABLE_KEY.
 * @keep for the card form and checkout screens
 */
export function getStripeKey(): string {
  const key = import.meta.env.VITE_STRIPE_PUBLISHABLE_KEY;
  return typeof key === 'string' ? key : '';
}

function stripTrailingSlash(url: string): string {
  return url.endsWith('/') ? url.slice(0, -1) : url;
}
