import { spawn, type ChildProcess } from 'node:child_process';
import { rmSync } from 'node:fs';
import { waitFor } from './ports';
import { requireFile, serviceBinary } from './paths';
import { TEMPLATE_ENV, freshDataDir } from './template';

export interface TestService {
  url: string;
  port: number;
  dataDir: string;
  /** Everything the service printed so far (access log included). */
  output(): string;
  stop(): Promise<void>;
}

/**
 * The real service on a loopback port of its own (the system picks it: no
 * two services of a run can meet on one) over a fresh copy of the run's
 * template data directory, migrated and seeded with the demo academy.
 * `settings` are environment variables of the service (VELTRA_…); settings
 * that change what seed-demo writes need a template of their own.
 */
export async function startService(settings: Record<string, string> = {}): Promise<TestService> {
  const binary = requireFile(serviceBinary, 'run `make build` first');
  const dataDir = freshDataDir();
  const env: NodeJS.ProcessEnv = {
    ...process.env,
    VELTRA_DATA_DIR: dataDir,
    VELTRA_LISTEN: '127.0.0.1:0',
    VELTRA_LOG_LEVEL: 'info',
    ...settings,
  };
  delete env[TEMPLATE_ENV];

  let output = '';
  let child: ChildProcess;
  try {
    child = spawn(binary, ['serve'], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  } catch (error) {
    rmSync(dataDir, { recursive: true, force: true });
    throw error;
  }
  child.stdout?.on('data', (chunk: Buffer) => (output += chunk.toString()));
  child.stderr?.on('data', (chunk: Buffer) => (output += chunk.toString()));
  const exited = new Promise<void>((resolve) => child.once('exit', () => resolve()));
  child.once('error', (error) => (output += `\n${String(error)}`));

  const stop = async () => {
    if (child.exitCode === null && child.signalCode === null && child.pid !== undefined) {
      child.kill('SIGTERM');
      const killer = setTimeout(() => child.kill('SIGKILL'), 5000);
      await exited;
      clearTimeout(killer);
    }
    rmSync(dataDir, { recursive: true, force: true });
  };

  let port: number;
  try {
    port = await waitFor(async () => {
      if (child.exitCode !== null || child.signalCode !== null) throw new Error(`service exited: ${output}`);
      const bound = /serving on 127\.0\.0\.1:(\d+)/.exec(output);
      if (!bound) return undefined;
      const response = await fetch(`http://127.0.0.1:${bound[1]}/api/config`);
      return response.ok ? Number(bound[1]) : undefined;
    }, 'the service to answer');
  } catch (error) {
    await stop();
    throw new Error(`${String(error)}\n--- service output ---\n${output.slice(-4000)}`);
  }
  return { url: `http://127.0.0.1:${port}`, port, dataDir, output: () => output, stop };
}
