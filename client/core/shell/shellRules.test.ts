import { describe, expect, it } from 'vitest';
import { bugReportMailto } from '@/core/shell/bugReportMail';
import { appGroupDecision, authGroupDecision, signedOutDestination } from '@/core/shell/guards';
import { layoutModeFor, sidebarWidthFor, contentMaxWidthFor } from '@/core/layout/layoutMode';
import { composeTitle, titleKeyForPath } from '@/core/shell/pageTitle';
import { findModal } from '@/core/shell/routeTable';
import { isTabShown, TABS } from '@/core/shell/tabs';
import { compareVersions, isVersionLower } from '@/core/shell/version';

describe('version comparison', () => {
  it.each([
    ['1.0.8.50', '1.0.8', 0],
    ['1.0.8', '1.0.9', -1],
    ['1.0.10', '1.0.9', 1],
    ['2.0.0', '1.9.9', 1],
    ['1.x.8', '1.0.8', 0],
    ['1', '1.0.0', 0],
    ['', '0.0.0', 0],
    ['1.0.8', '1.0.8.99', 0],
  ])('%s against %s', (a, b, sign) => {
    expect(Math.sign(compareVersions(a, b))).toBe(sign);
  });

  it('equal is not lower; one patch higher is', () => {
    expect(isVersionLower('1.0.8.50', '1.0.8')).toBe(false);
    expect(isVersionLower('1.0.8.50', '1.0.9')).toBe(true);
    expect(isVersionLower('1.0.8.50', null)).toBe(false);
    expect(isVersionLower('1.0.8.50', '')).toBe(false);
  });
});

describe('page titles', () => {
  it.each([
    ['/', 'navigation:routes.index'],
    ['/feed', 'navigation:routes.feed'],
    ['/login', 'navigation:routes.login'],
    ['/design', 'navigation:routes.design'],
    ['/owner/classes/recurrence-rules', 'navigation:routes.ownerClasses'],
    ['/owner/classes/12', 'navigation:routes.ownerClasses'],
    ['/owner/dashboard', 'navigation:routes.owner'],
    ['/admin/users/3', 'navigation:routes.adminUsers'],
    ['/ownership', null],
    ['/profile/4', null],
    ['/mfa-setup', null],
  ])('%s uses %s', (path, key) => {
    expect(titleKeyForPath(path)).toBe(key);
  });

  it('joins the application name and the route title', () => {
    expect(composeTitle('Veltra Academy', 'Classes')).toBe('Veltra Academy - Classes');
    expect(composeTitle('Veltra Academy', null)).toBe('Veltra Academy');
  });
});

describe('guards', () => {
  const signedIn = { isInitializing: false, isAuthenticated: true, hasEverLoggedIn: true };
  const signedOut = { isInitializing: false, isAuthenticated: false, hasEverLoggedIn: true };
  const firstTime = { isInitializing: false, isAuthenticated: false, hasEverLoggedIn: false };

  it.each([
    ['/login', signedIn, { kind: 'redirect', to: '/' }],
    ['/verify-email', signedIn, { kind: 'render' }],
    ['/mfa-verify', signedIn, { kind: 'render' }],
    ['/login', signedOut, { kind: 'render' }],
    ['/login', { ...signedIn, isInitializing: true }, { kind: 'wait' }],
  ])('sign-in area at %s', (path, state, decision) => {
    expect(authGroupDecision(path, state)).toEqual(decision);
  });

  it.each([
    [signedIn, true, { kind: 'render' }],
    [{ ...signedOut, isInitializing: true }, true, { kind: 'render' }],
    [signedOut, true, { kind: 'redirect', to: '/login' }],
    [firstTime, true, { kind: 'redirect', to: '/onboarding-signup' }],
    [firstTime, false, { kind: 'redirect', to: '/login' }],
  ])('signed-in area for %o (sign-up built: %s)', (state, signupBuilt, decision) => {
    expect(appGroupDecision(state, signupBuilt)).toEqual(decision);
  });

  it('sends a first-time user to login while there is no sign-up screen', () => {
    expect(signedOutDestination(false, false)).toBe('/login');
    expect(signedOutDestination(false, true)).toBe('/onboarding-signup');
    expect(signedOutDestination(true, true)).toBe('/login');
  });
});

describe('layout modes', () => {
  it.each([
    [375, 'mobile', false, 0, null],
    [767, 'mobile', false, 0, null],
    [768, 'tablet', false, 72, null],
    [1000, 'tablet', false, 72, null],
    [1263, 'tablet', false, 72, null],
    [1264, 'desktop', false, 244, 950],
    [1264, 'desktop', true, 72, 950],
    [1400, 'desktop', true, 72, 950],
  ] as const)('%i wide, collapsed %s', (width, mode, collapsed, sidebar, maxWidth) => {
    expect(layoutModeFor(width)).toBe(mode);
    expect(sidebarWidthFor(layoutModeFor(width), collapsed)).toBe(sidebar);
    expect(contentMaxWidthFor(layoutModeFor(width))).toBe(maxWidth);
  });
});

describe('route table', () => {
  it('lists the tabs in bar order with their visibility', () => {
    expect(TABS.map((tab) => tab.name)).toEqual([
      'index',
      'feed',
      'discover',
      'classement',
      'supports',
      'owner',
      'admin',
      'design',
      'profil',
    ]);
    const shown = (roles: { isManager: boolean; isAdmin: boolean }) =>
      TABS.filter((tab) => isTabShown(tab, roles)).map((tab) => tab.name);
    expect(shown({ isManager: false, isAdmin: false })).toEqual(['index', 'feed', 'discover', 'classement', 'profil']);
    expect(shown({ isManager: true, isAdmin: true })).toEqual([
      'index',
      'feed',
      'discover',
      'classement',
      'owner',
      'admin',
      'profil',
    ]);
  });

  it.each([
    ['/mfa-setup', 'modal'],
    ['/attendance-stats/12', 'modal'],
    ['/image-viewer', 'transparent'],
    ['/address-selector/manage', 'modal'],
    ['/attendance-stats', undefined],
    ['/owner/dashboard', undefined],
    ['/', undefined],
  ])('%s is presented as %s', (path, presentation) => {
    expect(findModal(path)?.presentation).toBe(presentation);
  });
});

describe('bug report e-mail', () => {
  it('writes the French body with the error message, encoded', () => {
    const link = bugReportMailto('help@example.test', 'x is undefined & more');
    const url = new URL(link);
    expect(url.protocol).toBe('mailto:');
    expect(url.pathname).toBe('help@example.test');
    expect(url.searchParams.get('subject')).toBe('Bug Report - Veltra Academy');
    expect(url.searchParams.get('body')).toBe(
      [
        'Bonjour,',
        '',
        "J'ai rencontré une erreur dans l'application.",
        '',
        "Détails de l'erreur:",
        'x is undefined & more',
        '',
        "Comment c'est arrivé:",
        "[Décrivez ce que vous faisiez avant l'erreur]",
        '',
        'Merci !',
      ].join('\n'),
    );
    expect(link).not.toContain(' ');
  });

  it('names an unknown error when there is no message', () => {
    expect(new URL(bugReportMailto('a@b.test', undefined)).searchParams.get('body')).toContain('\nErreur inconnue\n');
  });
});
