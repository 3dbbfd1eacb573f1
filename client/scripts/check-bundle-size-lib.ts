// Sizes of what the browser fetches for a route, read from the Vite build
// manifest (dist/.vite/manifest.json) and the route declarations.
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { dirname, join, relative } from 'node:path';
import { gzipSync } from 'node:zlib';
import ts from 'typescript';

export interface ManifestChunk {
  file: string;
  src?: string;
  isEntry?: boolean;
  imports?: string[];
  dynamicImports?: string[];
}
export type Manifest = Record<string, ManifestChunk>;

export interface Size {
  raw: number;
  gzip: number;
}

/** The output files a manifest entry needs at once: its own and every static import, transitively. */
export function filesNeeded(manifest: Manifest, keys: readonly string[]): Set<string> {
  const files = new Set<string>();
  const seen = new Set<string>();
  const visit = (key: string) => {
    if (seen.has(key)) return;
    seen.add(key);
    const chunk = manifest[key];
    if (!chunk) throw new Error(`The build manifest has no entry ${key}`);
    files.add(chunk.file);
    for (const imported of chunk.imports ?? []) visit(imported);
  };
  keys.forEach(visit);
  return files;
}

export function entryKey(manifest: Manifest): string {
  const entries = Object.keys(manifest).filter((key) => manifest[key]?.isEntry);
  if (entries.length !== 1) throw new Error(`Expected one entry in the build manifest, found ${entries.length}`);
  return entries[0] as string;
}

/** Manifest keys of one language's catalogue files (i18n/<language>/<namespace>.json). */
export function catalogueKeys(manifest: Manifest, language: string): string[] {
  return Object.keys(manifest).filter((key) => key.startsWith(`i18n/${language}/`) && key.endsWith('.json'));
}

export function catalogueLanguages(manifest: Manifest): string[] {
  const languages = Object.keys(manifest).flatMap((key) => /^i18n\/([^/]+)\/[^/]+\.json$/.exec(key)?.[1] ?? []);
  return [...new Set(languages)].sort();
}

/** JavaScript bytes of a set of output files; style sheets and fonts are not counted. */
export function measure(distDir: string, files: Iterable<string>): Size {
  let raw = 0;
  let gzip = 0;
  for (const file of files) {
    if (!file.endsWith('.js')) continue;
    const bytes = readFileSync(join(distDir, file));
    raw += bytes.length;
    gzip += gzipSync(bytes, { level: 9 }).length;
  }
  return { raw, gzip };
}

export interface DeclaredRoute {
  path: string;
  /** The screen module as a manifest key: a path from the client root, with its extension. */
  screenModule: string;
}

function resolveModule(clientRoot: string, fromFile: string, specifier: string): string {
  const base = specifier.startsWith('@/')
    ? join(clientRoot, specifier.slice(2))
    : join(dirname(fromFile), specifier);
  for (const extension of ['.tsx', '.ts', '/index.tsx', '/index.ts']) {
    if (existsSync(base + extension)) return relative(clientRoot, base + extension).split('\\').join('/');
  }
  throw new Error(`${relative(clientRoot, fromFile)}: cannot find the screen module ${specifier}`);
}

function importedModule(node: ts.Node): string | undefined {
  let found: string | undefined;
  const visit = (child: ts.Node) => {
    if (found) return;
    if (ts.isCallExpression(child) && child.expression.kind === ts.SyntaxKind.ImportKeyword) {
      const [argument] = child.arguments;
      if (argument && ts.isStringLiteralLike(argument)) found = argument.text;
    }
    ts.forEachChild(child, visit);
  };
  visit(node);
  return found;
}

/** The routes a routes file declares: object literals with a literal `path` and a `screen` that calls `import()`. */
export function routesDeclaredIn(clientRoot: string, file: string): DeclaredRoute[] {
  const source = ts.createSourceFile(file, readFileSync(file, 'utf8'), ts.ScriptTarget.Latest, true);
  const routes: DeclaredRoute[] = [];
  const visit = (node: ts.Node) => {
    if (ts.isObjectLiteralExpression(node)) {
      const property = (name: string) =>
        node.properties.find((p): p is ts.PropertyAssignment => ts.isPropertyAssignment(p) && p.name.getText(source) === name);
      const path = property('path')?.initializer;
      const screen = property('screen')?.initializer;
      const specifier = screen && importedModule(screen);
      if (path && ts.isStringLiteralLike(path) && specifier) {
        routes.push({ path: path.text, screenModule: resolveModule(clientRoot, file, specifier) });
      }
    }
    ts.forEachChild(node, visit);
  };
  visit(source);
  return routes;
}

/** Every declared route of the client: the shell's own and each feature's routes.ts. */
export function declaredRoutes(clientRoot: string): DeclaredRoute[] {
  const featuresDir = join(clientRoot, 'features');
  const files = [
    join(clientRoot, 'core/shell/shellRoutes.ts'),
    ...readdirSync(featuresDir)
      .map((feature) => join(featuresDir, feature, 'routes.ts'))
      .filter((file) => existsSync(file)),
  ];
  return files.flatMap((file) => routesDeclaredIn(clientRoot, file));
}

export function readManifest(distDir: string): Manifest {
  const file = join(distDir, '.vite/manifest.json');
  if (!existsSync(file)) throw new Error(`${file} is missing: build the client first (npm run build).`);
  return JSON.parse(readFileSync(file, 'utf8')) as Manifest;
}

export interface StartCost {
  language: string;
  entry: Size;
  route: Size;
  catalogues: Size;
  total: Size;
}

/** What showing `routeModule` first costs: the entry and its static imports, the route's chunks, one language's catalogues. */
export function startCost(distDir: string, manifest: Manifest, routeModule: string, language: string): StartCost {
  const entryFiles = filesNeeded(manifest, [entryKey(manifest)]);
  const routeFiles = [...filesNeeded(manifest, [routeModule])].filter((file) => !entryFiles.has(file));
  const catalogueFiles = [...filesNeeded(manifest, catalogueKeys(manifest, language))].filter(
    (file) => !entryFiles.has(file) && !routeFiles.includes(file),
  );
  const entry = measure(distDir, entryFiles);
  const route = measure(distDir, routeFiles);
  const catalogues = measure(distDir, catalogueFiles);
  return {
    language,
    entry,
    route,
    catalogues,
    total: { raw: entry.raw + route.raw + catalogues.raw, gzip: entry.gzip + route.gzip + catalogues.gzip },
  };
}

export const kB = (bytes: number): string => `${(bytes / 1000).toFixed(1)} kB`;

export interface BudgetVerdict {
  ok: boolean;
  message: string;
}

/**
 * The JavaScript needed to show the login screen, for the language whose
 * catalogues cost most, against a gzip budget in bytes.
 */
export function checkLoginBudget(clientRoot: string, distDir: string, budgetGzipBytes: number, loginPath = '/login'): BudgetVerdict {
  const manifest = readManifest(distDir);
  const login = declaredRoutes(clientRoot).find((route) => route.path === loginPath);
  if (!login) throw new Error(`No routes.ts declares ${loginPath}`);
  const costs = catalogueLanguages(manifest).map((language) => startCost(distDir, manifest, login.screenModule, language));
  if (costs.length === 0) throw new Error('The build manifest lists no catalogue files (i18n/<language>/*.json)');
  const worst = costs.reduce((a, b) => (b.total.gzip > a.total.gzip ? b : a));
  const detail =
    `entry ${kB(worst.entry.gzip)}, login route ${kB(worst.route.gzip)}, ` +
    `catalogues (${worst.language}) ${kB(worst.catalogues.gzip)}`;
  if (worst.total.gzip > budgetGzipBytes) {
    return {
      ok: false,
      message:
        `Bundle budget exceeded: showing the login screen takes ${kB(worst.total.gzip)} of JavaScript (gzip), ` +
        `over the ${kB(budgetGzipBytes)} budget (${detail}). ` +
        'Load what the login screen does not need lazily (a screen through its routes.ts, a library from the screen that draws with it); ' +
        'bench/bundle-size/run shows the sizes per route.',
    };
  }
  return { ok: true, message: `Login screen JavaScript: ${kB(worst.total.gzip)} gzip of the ${kB(budgetGzipBytes)} budget (${detail}).` };
}
