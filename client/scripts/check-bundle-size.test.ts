// @vitest-environment node
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { checkLoginBudget, filesNeeded, routesDeclaredIn, startCost, type Manifest } from './check-bundle-size-lib';

const root = mkdtempSync(join(tmpdir(), 'bundle-size-'));
afterAll(() => rmSync(root, { recursive: true, force: true }));

function write(path: string, text: string): void {
  mkdirSync(dirname(join(root, path)), { recursive: true });
  writeFileSync(join(root, path), text);
}

/** Incompressible text of a given length, so gzip sizes grow with it. */
function noise(length: number, seed: number): string {
  let state = seed;
  let text = '';
  while (text.length < length) {
    state = (state * 1103515245 + 12345) % 2 ** 31;
    text += state.toString(36);
  }
  return text.slice(0, length);
}

// A build: the entry shares a chunk with the login screen, which also loads a
// chart library lazily; two languages of catalogues.
const manifest: Manifest = {
  'index.html': { file: 'assets/index.js', isEntry: true, imports: ['_shared.js'], dynamicImports: ['features/accounts/screens/LoginScreen.tsx'] },
  '_shared.js': { file: 'assets/shared.js' },
  'features/accounts/screens/LoginScreen.tsx': { file: 'assets/LoginScreen.js', imports: ['_shared.js', '_form.js'], dynamicImports: ['_charts.js'] },
  '_form.js': { file: 'assets/form.js', imports: ['index.html'] },
  '_charts.js': { file: 'assets/charts.js' },
  'i18n/fr/common.json': { file: 'assets/i18n-fr-common.js' },
  'i18n/fr/auth.json': { file: 'assets/i18n-fr-auth.js' },
  'i18n/ja/common.json': { file: 'assets/i18n-ja-common.js' },
};
const sizes: Record<string, number> = {
  'assets/index.js': 30_000,
  'assets/shared.js': 10_000,
  'assets/LoginScreen.js': 4_000,
  'assets/form.js': 2_000,
  'assets/charts.js': 50_000,
  'assets/i18n-fr-common.js': 3_000,
  'assets/i18n-fr-auth.js': 1_000,
  'assets/i18n-ja-common.js': 9_000,
};
const dist = join(root, 'dist');
write('dist/.vite/manifest.json', JSON.stringify(manifest));
Object.entries(sizes).forEach(([file, size], index) => write(`dist/${file}`, noise(size, index + 1)));
write('dist/assets/index.css', noise(40_000, 99));
write('features/accounts/screens/LoginScreen.tsx', '');
write('features/accounts/screens/MfaScreen.tsx', '');
write(
  'features/accounts/routes.ts',
  `export const routes = [
    { path: '/login', guard: 'signedOut', screen: () => import('@/features/accounts/screens/LoginScreen').then((m) => m.LoginScreen) },
    { path: '/mfa', guard: 'none', presentation: 'modal', screen: () => import('./screens/MfaScreen').then((m) => m.MfaScreen) },
    { path: '/not-a-route', note: 'no screen here' },
  ];`,
);
write('core/shell/shellRoutes.ts', 'export const shellRoutes = [];');

describe('bundle sizes from the build manifest', () => {
  it('follows static imports transitively, once each, and leaves lazy ones out', () => {
    expect([...filesNeeded(manifest, ['features/accounts/screens/LoginScreen.tsx'])].sort()).toEqual(
      ['assets/LoginScreen.js', 'assets/form.js', 'assets/index.js', 'assets/shared.js'].sort(),
    );
    expect(() => filesNeeded(manifest, ['features/missing.tsx'])).toThrow(/no entry features\/missing.tsx/);
  });

  it('reads the path and screen module of each declared route, from @/ and relative imports', () => {
    expect(routesDeclaredIn(root, join(root, 'features/accounts/routes.ts'))).toEqual([
      { path: '/login', screenModule: 'features/accounts/screens/LoginScreen.tsx' },
      { path: '/mfa', screenModule: 'features/accounts/screens/MfaScreen.tsx' },
    ]);
  });

  it('counts the start chunks once, then what the route and one language add; style sheets are not counted', () => {
    const fr = startCost(dist, manifest, 'features/accounts/screens/LoginScreen.tsx', 'fr');
    const ja = startCost(dist, manifest, 'features/accounts/screens/LoginScreen.tsx', 'ja');
    expect(fr.entry.raw).toBe(40_000);
    expect(fr.route.raw).toBe(6_000);
    expect(fr.catalogues.raw).toBe(4_000);
    expect(ja.catalogues.raw).toBe(9_000);
    expect(fr.total.raw).toBe(50_000);
    expect(fr.total.gzip).toBe(fr.entry.gzip + fr.route.gzip + fr.catalogues.gzip);
    expect(fr.total.gzip).toBeGreaterThan(0);
  });

  it('passes under the budget and fails over it, naming the costliest language', () => {
    const under = checkLoginBudget(root, dist, 200_000);
    expect(under.ok).toBe(true);
    const over = checkLoginBudget(root, dist, 20_000);
    expect(over.ok).toBe(false);
    expect(over.message).toMatch(/^Bundle budget exceeded: showing the login screen takes [\d.]+ kB .* over the 20\.0 kB budget/);
    expect(over.message).toContain('catalogues (ja)');
  });

  it('says to build first when there is no manifest', () => {
    expect(() => checkLoginBudget(root, join(root, 'no-dist'), 1)).toThrow(/build the client first/);
  });
});
