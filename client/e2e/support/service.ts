import { spawn, spawnSync, type ChildProcess } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { freePort, waitFor } from './ports';
import { requireFile, serviceBinary } from './paths';

export interface TestService {
  url: string;
  port: number;
  dataDir: string;
  /** Everything the service printed so far (access log included). */
  output(): string;
  stop(): Promise<void>;
}

/**
 * The real service on a free loopback port with a fresh data directory,
 * migrated and seeded with the demo academy. `settings` are environment
 * variables of the service (VELTRA_…).
 */
export async function startService(settings: Record<string, string> = {}): Promise<TestService> {
  const binary = requireFile(serviceBinary, 'run `make build` first');
  const dataDir = mkdtempSync(join(tmpdir(), 'veltra-e2e-service-'));
  const port = await freePort();
  const env = { ...process.env, VELTRA_DATA_DIR: dataDir, VELTRA_LISTEN: `127.0.0.1:${port}`, VELTRA_LOG_LEVEL: 'info', ...settings };

  for (const command of ['migrate', 'seed-demo']) {
    const run = spawnSync(binary, [command], { env, encoding: 'utf8', timeout: 60_000 });
    if (run.status !== 0) {
      rmSync(dataDir, { recursive: true, force: true });
      throw new Error(`veltra-service ${command} failed (${run.status}): ${run.stderr}${run.stdout}`);
    }
  }

  let output = '';
  const child: ChildProcess = spawn(binary, ['serve'], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  child.stdout?.on('data', (chunk: Buffer) => (output += chunk.toString()));
  child.stderr?.on('data', (chunk: Buffer) => (output += chunk.toString()));
  const exited = new Promise<void>((resolve) => child.once('exit', () => resolve()));
  const url = `http://127.0.0.1:${port}`;

  const stop = async () => {
    if (child.exitCode === null && child.signalCode === null) {
      child.kill('SIGTERM');
      const killer = setTimeout(() => child.kill('SIGKILL'), 5000);
      await exited;
      clearTimeout(killer);
    }
    rmSync(dataDir, { recursive: true, force: true });
  };

  try {
    await waitFor(async () => {
      if (child.exitCode !== null) throw new Error(`service exited: ${output}`);
      const response = await fetch(`${url}/api/config`);
      return response.ok ? true : undefined;
    }, 'the service to answer');
  } catch (error) {
    await stop();
    throw error;
  }
  return { url, port, dataDir, output: () => output, stop };
}
