// The rules that keep signed-out users in the sign-in area and signed-in
// users out of it. Pure, so they are tested without rendering.

/** Sign-in screens a signed-in user may still open. */
export const AUTH_SCREENS_OPEN_WHEN_SIGNED_IN = [
  '/verify-email',
  '/reset-password',
  '/confirm-email-update',
  '/privacy-policy',
  '/terms-of-service',
  '/mfa-verify',
  '/onboarding-signup',
  '/transfer-managed-account',
  '/google-places-search',
] as const;

export interface GuardState {
  isInitializing: boolean;
  isAuthenticated: boolean;
  hasEverLoggedIn: boolean;
}

export type GuardDecision = { kind: 'wait' } | { kind: 'render' } | { kind: 'redirect'; to: string };

/**
 * Where a signed-out user goes. A first-time user is sent to sign-up; while
 * this build has no sign-up screen, to the login screen instead, so the user
 * never lands on a page that cannot be left.
 */
export function signedOutDestination(hasEverLoggedIn: boolean, signupAvailable: boolean): string {
  return hasEverLoggedIn || !signupAvailable ? '/login' : '/onboarding-signup';
}

export function authGroupDecision(pathname: string, state: GuardState): GuardDecision {
  if (state.isInitializing) return { kind: 'wait' };
  if (state.isAuthenticated && !(AUTH_SCREENS_OPEN_WHEN_SIGNED_IN as readonly string[]).includes(trimSlash(pathname))) {
    return { kind: 'redirect', to: '/' };
  }
  return { kind: 'render' };
}

/** While initializing the signed-in area renders with the saved user. */
export function appGroupDecision(state: GuardState, signupAvailable: boolean): GuardDecision {
  if (!state.isInitializing && !state.isAuthenticated) {
    return { kind: 'redirect', to: signedOutDestination(state.hasEverLoggedIn, signupAvailable) };
  }
  return { kind: 'render' };
}

function trimSlash(path: string): string {
  return path.length > 1 && path.endsWith('/') ? path.slice(0, -1) : path;
}
