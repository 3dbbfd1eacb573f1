// Per-route JavaScript sizes of the client build: for each declared route, the
// chunks its screen adds to the start (entry chunk and its static imports) and
// what showing it first costs with the default language's catalogues.
import { join } from 'node:path';
import {
  catalogueLanguages,
  declaredRoutes,
  filesNeeded,
  entryKey,
  kB,
  measure,
  readManifest,
  startCost,
} from '../../client/scripts/check-bundle-size-lib';

const clientRoot = join(import.meta.dirname, '../../client');
const distDir = process.env.CLIENT_DIST ?? join(clientRoot, 'dist');
const language = process.env.LANGUAGE ?? 'fr';

const manifest = readManifest(distDir);
if (!catalogueLanguages(manifest).includes(language)) throw new Error(`No catalogues for ${language} in the build`);
const entry = measure(distDir, filesNeeded(manifest, [entryKey(manifest)]));
console.log(`Entry chunk and its static imports: ${kB(entry.raw)} raw, ${kB(entry.gzip)} gzip`);
for (const code of catalogueLanguages(manifest)) {
  const cost = startCost(distDir, manifest, entryKey(manifest), code);
  console.log(`Catalogues ${code.padEnd(5)}: ${kB(cost.catalogues.raw)} raw, ${kB(cost.catalogues.gzip)} gzip`);
}
console.log(`\nPer route (own chunks, then the first view with the ${language} catalogues):`);
const rows = declaredRoutes(clientRoot)
  .map((route) => ({ path: route.path, cost: startCost(distDir, manifest, route.screenModule, language) }))
  .sort((a, b) => a.path.localeCompare(b.path));
const width = Math.max(...rows.map((row) => row.path.length));
console.log(`${'route'.padEnd(width)}  ${'own raw'.padStart(10)}  ${'own gzip'.padStart(10)}  ${'first raw'.padStart(10)}  ${'first gzip'.padStart(10)}`);
for (const { path, cost } of rows) {
  console.log(
    `${path.padEnd(width)}  ${kB(cost.route.raw).padStart(10)}  ${kB(cost.route.gzip).padStart(10)}  ` +
      `${kB(cost.total.raw).padStart(10)}  ${kB(cost.total.gzip).padStart(10)}`,
  );
}
