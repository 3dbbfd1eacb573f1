import { useEffect } from 'react';
import { useLocation } from 'react-router';
import { useTranslation } from 'react-i18next';
import { TITLE_KEYS } from '@/core/shell/routeTable';

function isPrefix(prefix: string, path: string): boolean {
  return path === prefix || path.startsWith(prefix.endsWith('/') ? prefix : `${prefix}/`);
}

/** Exact path first, else the longest entry (not `/`) that is a path prefix. */
export function titleKeyForPath(path: string, table: Readonly<Record<string, string>> = TITLE_KEYS): string | null {
  const exact = table[path];
  if (exact) return exact;
  let best: string | null = null;
  for (const prefix of Object.keys(table)) {
    if (prefix === '/' || !isPrefix(prefix, path)) continue;
    if (best === null || prefix.length > best.length) best = prefix;
  }
  return best === null ? null : (table[best] ?? null);
}

export function composeTitle(appName: string, routeTitle: string | null): string {
  return routeTitle ? `${appName} - ${routeTitle}` : appName;
}

/** Keeps the document title in step with the route and the language. */
export function usePageTitle(): void {
  const { pathname } = useLocation();
  const { t, i18n } = useTranslation();
  useEffect(() => {
    const key = titleKeyForPath(pathname);
    document.title = composeTitle(t('navigation:appName'), key ? t(key) : null);
  }, [pathname, t, i18n.language]);
}
