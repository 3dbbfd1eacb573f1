// Every path of the client as data: the tabs, the sign-in screens, the
// signed-in stack, the owner area and the modal routes. Screens are attached
// in routeElements.tsx; a path without a screen shows the not-found screen.
import type { IconName } from '@/core/ui/iconNames';

export type TabName = 'index' | 'feed' | 'discover' | 'classement' | 'supports' | 'owner' | 'admin' | 'design' | 'profil';
export type TabVisibility = 'always' | 'never' | 'managers' | 'admins';

export interface TabDefinition {
  name: TabName;
  path: string;
  titleKey: string;
  accessibilityKey: string;
  icon: IconName;
  visibility: TabVisibility;
}

/** The main tabs, in bar order. On tablet and desktop the sidebar stands in for them (Management leads to /owner/dashboard there). */
export const TABS: readonly TabDefinition[] = [
  { name: 'index', path: '/', titleKey: 'navigation:routes.index', accessibilityKey: 'navigation:accessibility.agenda', icon: 'calendar-outline', visibility: 'always' },
  { name: 'feed', path: '/feed', titleKey: 'navigation:routes.academy', accessibilityKey: 'navigation:accessibility.academy', icon: 'people-outline', visibility: 'always' },
  { name: 'discover', path: '/discover', titleKey: 'navigation:routes.discover', accessibilityKey: 'navigation:accessibility.discover', icon: 'medal-outline', visibility: 'always' },
  { name: 'classement', path: '/classement', titleKey: 'navigation:routes.classement', accessibilityKey: 'navigation:accessibility.classement', icon: 'podium-outline', visibility: 'always' },
  { name: 'supports', path: '/supports', titleKey: 'navigation:routes.ownerMaterials', accessibilityKey: 'navigation:accessibility.supports', icon: 'library-outline', visibility: 'never' },
  { name: 'owner', path: '/owner', titleKey: 'navigation:routes.owner', accessibilityKey: 'navigation:accessibility.owner', icon: 'business-outline', visibility: 'managers' },
  { name: 'admin', path: '/admin', titleKey: 'navigation:routes.admin', accessibilityKey: 'navigation:accessibility.admin', icon: 'settings-outline', visibility: 'admins' },
  { name: 'design', path: '/design', titleKey: 'navigation:routes.design', accessibilityKey: 'navigation:accessibility.design', icon: 'color-palette-outline', visibility: 'never' },
  { name: 'profil', path: '/profil', titleKey: 'navigation:routes.profil', accessibilityKey: 'navigation:accessibility.profil', icon: 'person-outline', visibility: 'always' },
];

export interface RoleView {
  isManager: boolean;
  isAdmin: boolean;
}

export function isTabShown(tab: TabDefinition, roles: RoleView): boolean {
  switch (tab.visibility) {
    case 'always':
      return true;
    case 'never':
      return false;
    case 'managers':
      return roles.isManager;
    case 'admins':
      return roles.isAdmin;
  }
}

/** The sign-in area `(auth)`. */
export const AUTH_PATHS: readonly string[] = [
  '/login',
  '/mfa-verify',
  '/signup',
  '/onboarding-signup',
  '/privacy-policy',
  '/terms-of-service',
  '/forgot-password',
  '/reset-password',
  '/verify-email',
  '/confirm-email-update',
  '/transfer-managed-account',
];

/** Signed-in stack screens outside the tabs and the owner area. */
export const APP_PATHS: readonly string[] = [
  '/course-modal',
  '/courses',
  '/courses/:id',
  '/competition/:id',
  '/competition/participants',
  '/academy-members',
  '/stages',
  '/profile/:id',
  '/users/:id',
  '/supports/:id',
  '/materials/:id',
  '/materials/:id/rate',
  '/admin/academies',
  '/admin/users',
  '/admin/classes',
  '/admin/competitions',
  '/admin/stages',
];

/** The owner area, shown in the owner split view. */
export const OWNER_PATHS: readonly string[] = [
  '/owner/dashboard',
  '/owner/statistics',
  '/owner/professor-stats',
  '/owner/professor-stats/:professorId',
  '/owner/inactive-users',
  '/owner/users',
  '/owner/addresses',
  '/owner/addresses/:id',
  '/owner/academy-edit',
  '/owner/public-page',
  '/owner/attention',
  '/owner/ratings',
  '/owner/ratings/:classId',
  '/owner/ratings/students/:studentId',
  '/owner/graduation-paths',
  '/owner/graduation-paths/:id',
  '/owner/graduation-paths/analytics',
  '/owner/classes',
  '/owner/classes/:id',
  '/owner/classes/:id/edit',
  '/owner/classes/created-classes',
  '/owner/classes/recurrence-rules',
  '/owner/recurrence/:id/occurrences',
  '/owner/materials',
  '/owner/materials/:id',
  '/owner/tags',
  '/owner/competitions',
  '/owner/stages',
  '/owner/products',
  '/owner/products/archived',
  '/owner/active-subscriptions',
  '/owner/payment-methods',
  '/owner/payment-settings',
  '/owner/financial-dashboard',
  '/owner/payments',
  '/owner/merchandising',
  '/owner/merchandising/products',
  '/owner/merchandising/products/:id',
  '/owner/merchandising/orders',
  '/owner/merchandising/orders/:id',
  '/owner/pending-payments',
  '/owner/pending-payments/:subscriptionId',
  '/owner/subscriptions',
];

export type ModalPresentation = 'modal' | 'transparent';

export interface ModalDefinition {
  path: string;
  presentation: ModalPresentation;
}

const modal = (path: string): ModalDefinition => ({ path, presentation: 'modal' });

/** Top-level routes presented over the current screen. */
export const MODALS: readonly ModalDefinition[] = [
  ...[
    '/mfa-setup',
    '/mfa-disable',
    '/transfer-account-modal',
    '/environment-switcher',
    '/edit-profile',
    '/changelog',
    '/join-academy',
    '/user-form',
    '/user-filters',
    '/role-selector',
    '/address-form',
    '/address-selector',
    '/address-selector/manage',
    '/google-places-search',
    '/create-academy',
    '/academy-form',
    '/auto-enroll',
    '/auto-enroll-select',
    '/class-enroll-select',
    '/attendance-modal',
    '/attendance-stats/:id',
    '/qr-attendance-display',
    '/qr-attendance-scan',
    '/validate-attendance',
    '/graduation-form',
    '/graduation-history/:id',
    '/graduation-path-form',
    '/student-progress',
    '/class-form',
    '/edit-class',
    '/add-assistant',
    '/professor-selector',
    '/material-form',
    '/add-class-material',
    '/select-materials',
    '/tag-form',
    '/tag-selector',
    '/tag-browse',
    '/rating-prompt-modal',
    '/fighter-profile/:id',
    '/competition-form',
    '/competition-filters',
    '/competition-settings',
    '/participation-form',
    '/image-cropper',
    '/fight-form',
    '/fight-detail',
    '/end-fight-modal',
    '/ranking-filters',
    '/podium-modal',
    '/competition-stats/:id',
    '/competition-stats-filters',
    '/stage-form',
    '/stage-modal',
    '/competition-enroll-select',
    '/competition-enroll-review',
    '/competition-enroll-edit',
    '/weight-info',
    '/result-form',
    '/products',
    '/subscriptions',
    '/product-form',
    '/product-selector',
    '/checkout',
    '/checkout-success',
    '/checkout-cancel',
    '/checkout-error',
    '/multi-payment-checkout',
    '/payment-methods',
    '/add-card-modal',
    '/payment-settings',
    '/financial-filters',
    '/merch-cart',
    '/merch-product-detail',
    '/merch-my-orders',
    '/merch-product-form',
    '/merch-export',
    '/create-owner-subscription',
    '/edit-subscription',
    '/subscription-payments/:id',
    '/user-selector',
    '/academy-checkout',
    '/stripe-onboard-complete',
    '/stripe-onboard-refresh',
    '/create-post',
    '/edit-post',
    '/financial-detail',
    '/academy-payment-methods',
  ].map(modal),
  { path: '/image-viewer', presentation: 'transparent' },
];

function segmentsMatch(pattern: string, path: string): boolean {
  const want = pattern.split('/').filter(Boolean);
  const have = path.split('/').filter(Boolean);
  if (want.length !== have.length) return false;
  return want.every((segment, index) => segment.startsWith(':') || segment === have[index]);
}

/** The modal definition whose pattern matches the path, if any. */
export function findModal(pathname: string): ModalDefinition | undefined {
  return MODALS.find((entry) => segmentsMatch(entry.path, pathname));
}
