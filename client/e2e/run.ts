// Runs the end-to-end files: makes the run's template data directory once
// (migrated and seeded), then hands the files to Node's test runner, several
// at a time. Each file starts its own service over a copy of the template, on
// ports the system picks, with a browser profile of its own.
//
//   node --import tsx e2e/run.ts [FILE.e2e.ts ...]
//
// VELTRA_E2E_CONCURRENCY sets how many files run at once (default 2).
import { spawn } from 'node:child_process';
import { mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, relative } from 'node:path';
import { clientRoot } from './support/paths';
import { TEMPLATE_ENV, makeTemplate } from './support/template';

const DEFAULT_CONCURRENCY = 2;

function concurrency(): number {
  const raw = process.env.VELTRA_E2E_CONCURRENCY;
  if (raw === undefined || raw === '') return DEFAULT_CONCURRENCY;
  const n = Number(raw);
  if (!Number.isInteger(n) || n < 1) throw new Error(`VELTRA_E2E_CONCURRENCY: expected a whole number from 1, not ${raw}`);
  return n;
}

function testFiles(args: string[]): string[] {
  if (args.length > 0) return args;
  const dir = join(clientRoot, 'e2e');
  return readdirSync(dir)
    .filter((name) => name.endsWith('.e2e.ts'))
    .sort()
    .map((name) => relative(clientRoot, join(dir, name)));
}

async function main(): Promise<number> {
  const files = testFiles(process.argv.slice(2));
  const holder = mkdtempSync(join(tmpdir(), 'veltra-e2e-run-'));
  try {
    const started = Date.now();
    const template = makeTemplate(join(holder, 'template'));
    console.log(`# template data directory made in ${Date.now() - started} ms`);
    const child = spawn(
      process.execPath,
      ['--import', 'tsx', '--test', `--test-concurrency=${concurrency()}`, ...files],
      { cwd: clientRoot, stdio: 'inherit', env: { ...process.env, [TEMPLATE_ENV]: template } },
    );
    const forward = (signal: NodeJS.Signals) => child.kill(signal);
    process.on('SIGINT', forward);
    process.on('SIGTERM', forward);
    return await new Promise<number>((resolve) =>
      child.once('exit', (code, signal) => resolve(code ?? (signal ? 128 + 15 : 1))),
    );
  } finally {
    rmSync(holder, { recursive: true, force: true });
  }
}

main().then(
  (code) => process.exit(code),
  (error: unknown) => {
    console.error(error);
    process.exit(1);
  },
);
