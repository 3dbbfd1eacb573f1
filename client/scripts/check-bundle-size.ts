// Fails when the JavaScript needed to show the login screen (the entry chunk
// and its static imports, the login route's chunks and one language's
// catalogues, for the language that costs most) goes over the budget, in gzip
// bytes. Sizes, not times. Run after `npm run build`:
//   npx tsx scripts/check-bundle-size.ts
import { fileURLToPath } from 'node:url';
import { join } from 'node:path';
import { checkLoginBudget } from './check-bundle-size-lib';

const LOGIN_BUDGET_GZIP_BYTES = 250_000;

const clientRoot = fileURLToPath(new URL('..', import.meta.url));

try {
  const verdict = checkLoginBudget(clientRoot, join(clientRoot, 'dist'), LOGIN_BUDGET_GZIP_BYTES);
  if (verdict.ok) console.log(verdict.message);
  else console.error(verdict.message);
  process.exitCode = verdict.ok ? 0 : 1;
} catch (error) {
  console.error(`Bundle size check failed: ${error instanceof Error ? error.message : String(error)}`);
  process.exitCode = 1;
}
