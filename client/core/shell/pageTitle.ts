import { useEffect } from 'react';
import { useLocation } from 'react-router';
import { useTranslation } from 'react-i18next';

/** Document title per path, keys in the navigation namespace. */
export const PAGE_TITLE_KEYS: Readonly<Record<string, string>> = {
  '/': 'navigation:routes.index',
  '/feed': 'navigation:routes.feed',
  '/classement': 'navigation:routes.classement',
  '/profil': 'navigation:routes.profil',
  '/owner': 'navigation:routes.owner',
  '/admin': 'navigation:routes.admin',
  '/login': 'navigation:routes.login',
  '/signup': 'navigation:routes.signup',
  '/discover': 'navigation:routes.discover',
  '/design': 'navigation:routes.design',
  '/owner/users': 'navigation:routes.ownerUsers',
  '/owner/classes': 'navigation:routes.ownerClasses',
  '/owner/stages': 'navigation:routes.ownerStages',
  '/owner/materials': 'navigation:routes.ownerMaterials',
  '/owner/addresses': 'navigation:routes.ownerAddresses',
  '/owner/statistics': 'navigation:routes.ownerStatistics',
  '/owner/academy-edit': 'navigation:routes.ownerAcademyEdit',
  '/owner/products': 'navigation:routes.ownerProducts',
  '/owner/subscriptions': 'navigation:routes.ownerSubscriptions',
  '/owner/attention': 'navigation:routes.ownerAttention',
  '/owner/ratings': 'navigation:routes.ownerRatings',
  '/admin/academies': 'navigation:routes.adminAcademies',
  '/admin/users': 'navigation:routes.adminUsers',
  '/admin/classes': 'navigation:routes.adminClasses',
  '/admin/stages': 'navigation:routes.adminStages',
  '/admin/competitions': 'navigation:routes.adminCompetitions',
};

function isPrefix(prefix: string, path: string): boolean {
  return path === prefix || path.startsWith(prefix.endsWith('/') ? prefix : `${prefix}/`);
}

/** Exact path first, else the longest entry (not `/`) that is a path prefix. */
export function titleKeyForPath(path: string, table: Readonly<Record<string, string>> = PAGE_TITLE_KEYS): string | null {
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
