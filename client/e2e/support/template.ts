// One data directory migrated and seeded once per run, copied for each service
// a test starts. `e2e/run.ts` makes it before the test files start and names it
// in VELTRA_E2E_TEMPLATE; a file run on its own makes one for its process.
import { spawnSync } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, readdirSync, renameSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { requireFile, serviceBinary } from './paths';

export const TEMPLATE_ENV = 'VELTRA_E2E_TEMPLATE';
const STAMP = 'template-stamp.json';

/** What made a template: the binary (path, size, time) and the demo password it seeded with. */
function stampNow(): string {
  const binary = requireFile(serviceBinary, 'run `make build` first');
  const { size, mtimeMs } = statSync(binary);
  return JSON.stringify({ binary, size, mtimeMs, demoPassword: process.env.VELTRA_DEMO_PASSWORD ?? null });
}

/** Runs one short service command (migrate, seed-demo) over `dataDir`. */
export function runServiceCommand(dataDir: string, command: string, settings: Record<string, string> = {}): void {
  const binary = requireFile(serviceBinary, 'run `make build` first');
  const env: NodeJS.ProcessEnv = { ...process.env, VELTRA_DATA_DIR: dataDir, ...settings };
  delete env[TEMPLATE_ENV];
  const run = spawnSync(binary, [command], { env, encoding: 'utf8', timeout: 60_000 });
  if (run.status !== 0) {
    throw new Error(`veltra-service ${command} failed (${run.status ?? run.signal}): ${run.stderr}${run.stdout}`);
  }
}

/** Migrates and seeds a new data directory at `directory`, which must not exist yet. */
export function makeTemplate(directory: string): string {
  const work = mkdtempSync(join(dirname(directory), '.template-'));
  try {
    runServiceCommand(work, 'migrate');
    runServiceCommand(work, 'seed-demo');
    writeFileSync(join(work, STAMP), stampNow());
    renameSync(work, directory);
  } catch (error) {
    rmSync(work, { recursive: true, force: true });
    throw error;
  }
  return directory;
}

function isCurrent(directory: string): boolean {
  try {
    return readFileSync(join(directory, STAMP), 'utf8') === stampNow();
  } catch {
    return false;
  }
}

let ownTemplate: string | undefined;

/** The run's template, or one made for this process when there is none (or it is from another build). */
export function templateDir(): string {
  const shared = process.env[TEMPLATE_ENV];
  if (shared && isCurrent(shared)) return shared;
  if (ownTemplate === undefined) {
    const holder = mkdtempSync(join(tmpdir(), 'veltra-e2e-template-'));
    process.once('exit', () => rmSync(holder, { recursive: true, force: true }));
    ownTemplate = makeTemplate(join(holder, 'data'));
  }
  return ownTemplate;
}

/** A new temporary data directory holding a copy of the template (database, secret key, files). */
export function freshDataDir(prefix = 'veltra-e2e-service-'): string {
  const source = templateDir();
  const directory = mkdtempSync(join(tmpdir(), prefix));
  try {
    for (const name of readdirSync(source)) {
      if (name !== STAMP) cpSync(join(source, name), join(directory, name), { recursive: true, preserveTimestamps: true });
    }
  } catch (error) {
    rmSync(directory, { recursive: true, force: true });
    throw error;
  }
  return directory;
}
