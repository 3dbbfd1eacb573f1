// A lock shared by the test files of a run (each runs in its own process), for
// the few steps that pick a machine-wide resource and must not race: a free
// X display number, a port handed to a program that binds it later.
import { mkdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

function youngerThan(lockDir: string, ms: number): boolean {
  try {
    return Date.now() - statSync(lockDir).mtimeMs < ms;
  } catch {
    return false;
  }
}

function ownerAlive(lockDir: string, staleAfterMs: number): boolean {
  try {
    const pid = Number(readFileSync(join(lockDir, 'owner'), 'utf8'));
    // Made but not yet signed: its maker is between two calls, unless it died there long ago.
    if (!Number.isInteger(pid) || pid <= 0) return youngerThan(lockDir, staleAfterMs);
    process.kill(pid, 0);
    return true;
  } catch (error) {
    const code = (error as NodeJS.ErrnoException).code;
    if (code === 'EPERM') return true;
    if (code === 'ENOENT') return youngerThan(lockDir, staleAfterMs);
    return false;
  }
}

/** Runs `step` while holding the lock `name` (a folder in the temporary directory). */
export async function withLock<T>(name: string, step: () => Promise<T>, { timeoutMs = 180_000 } = {}): Promise<T> {
  const lockDir = join(tmpdir(), `veltra-e2e-${name}.lock`);
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    try {
      mkdirSync(lockDir);
      writeFileSync(join(lockDir, 'owner'), String(process.pid));
      break;
    } catch (error) {
      if ((error as NodeJS.ErrnoException).code !== 'EEXIST') throw error;
      if (!ownerAlive(lockDir, 10_000)) {
        rmSync(lockDir, { recursive: true, force: true });
        continue;
      }
      if (Date.now() > deadline) throw new Error(`timed out waiting for the lock ${lockDir}`);
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }
  try {
    return await step();
  } finally {
    rmSync(lockDir, { recursive: true, force: true });
  }
}
