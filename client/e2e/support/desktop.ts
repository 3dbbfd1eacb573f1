// The desktop host under a virtual display and a private session bus with an
// unlocked keyring, driven through WebKitWebDriver or run with --test-script.
import { spawn, spawnSync, type ChildProcess } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { hostBinary, requireFile } from './paths';
import { withLock } from './lock';
import { freePort, waitFor } from './ports';

const here = dirname(fileURLToPath(import.meta.url));
export const APP_IDENTIFIER = 'com.veltra.academy.desktop';
export const HOST_ORIGIN = 'veltra://localhost';

export interface DesktopSession {
  /** Environment for processes that must see the display, the bus and the test's home. */
  env: NodeJS.ProcessEnv;
  home: string;
  close(): Promise<void>;
}

function endGroup(child: ChildProcess, exited: Promise<void>): Promise<void> {
  if (child.exitCode !== null || child.signalCode !== null || child.pid === undefined) return Promise.resolve();
  try {
    // Our own process group: the display, the bus, the keyring and the waiter.
    process.kill(-child.pid, 'SIGTERM');
  } catch {
    return Promise.resolve();
  }
  const force = setTimeout(() => {
    try {
      process.kill(-child.pid!, 'SIGKILL');
    } catch {
      // Already gone.
    }
  }, 5000);
  return exited.finally(() => clearTimeout(force));
}

/**
 * A virtual display, session bus and keyring of the test's own. `xvfb-run -a`
 * takes the first display number without a lock file, so files starting at
 * once take turns until their display is up.
 */
export function startDesktopSession(): Promise<DesktopSession> {
  return withLock('display', startDesktopSessionNow);
}

async function startDesktopSessionNow(): Promise<DesktopSession> {
  const home = mkdtempSync(join(tmpdir(), 'veltra-e2e-desktop-'));
  const child = spawn(
    'xvfb-run',
    ['-a', '-s', '-screen 0 1400x1000x24', 'dbus-run-session', '--', 'bash', join(here, 'desktop-session.sh'), home],
    { detached: true, stdio: ['ignore', 'pipe', 'pipe'] },
  );
  const exited = new Promise<void>((resolve) => child.once('exit', () => resolve()));
  let output = '';
  child.stdout?.on('data', (chunk: Buffer) => (output += chunk.toString()));
  child.stderr?.on('data', (chunk: Buffer) => (output += chunk.toString()));
  const close = async () => {
    await endGroup(child, exited);
    rmSync(home, { recursive: true, force: true });
  };
  try {
    await waitFor(async () => {
      if (child.exitCode !== null) throw new Error(`desktop session ended: ${output}`);
      return output.includes('READY') ? true : undefined;
    }, 'the display, bus and keyring');
  } catch (error) {
    await close();
    throw error;
  }
  const read = (name: string) => new RegExp(`^${name}=(.*)$`, 'm').exec(output)?.[1] ?? '';
  const env: NodeJS.ProcessEnv = {
    ...process.env,
    DISPLAY: read('DISPLAY'),
    XAUTHORITY: read('XAUTHORITY'),
    DBUS_SESSION_BUS_ADDRESS: read('DBUS_SESSION_BUS_ADDRESS'),
    HOME: home,
    XDG_DATA_HOME: join(home, '.local/share'),
    XDG_CACHE_HOME: join(home, '.cache'),
    XDG_CONFIG_HOME: join(home, '.config'),
  };
  return { env, home, close };
}

/** The host's entry in the credential store, or null. */
export function lookupCredential(session: DesktopSession, key: string): string | null {
  const run = spawnSync('secret-tool', ['lookup', 'application', APP_IDENTIFIER, 'key', key], {
    env: session.env,
    encoding: 'utf8',
    timeout: 15_000,
  });
  return run.status === 0 && run.stdout !== '' ? run.stdout : null;
}

/**
 * An ordinary run of the host: it loads the start page, runs `script` (the
 * body of an async function) and prints what it returned, then quits.
 */
export function runHostScript(session: DesktopSession, script: string, env: Record<string, string> = {}): unknown {
  const binary = requireFile(hostBinary, 'run `make build` first');
  const path = join(session.home, `script-${Date.now()}.js`);
  writeFileSync(path, script);
  const run = spawnSync(binary, [`--test-script=${path}`], {
    env: { ...session.env, ...env },
    encoding: 'utf8',
    timeout: 60_000,
  });
  const lines = run.stdout.split('\n').filter((line) => line.trim() !== '');
  const last = lines.at(-1);
  if (run.status !== 0 || last === undefined) {
    throw new Error(`host exited with ${run.status} ${run.signal ?? ''}\n${run.stdout}\n${run.stderr.slice(-3000)}`);
  }
  return JSON.parse(last);
}

export interface WebDriver {
  url: string;
  close(): Promise<void>;
}

/**
 * WebKitWebDriver on a free port; the host it starts inherits `env`. The port
 * is picked before the driver binds it, so files take turns from picking to
 * answering: none can reach another's driver.
 */
export function startWebDriver(session: DesktopSession, env: Record<string, string> = {}): Promise<WebDriver> {
  return withLock('webdriver-port', () => startWebDriverNow(session, env));
}

async function startWebDriverNow(session: DesktopSession, env: Record<string, string>): Promise<WebDriver> {
  const port = await freePort();
  const child = spawn('WebKitWebDriver', [`--port=${port}`], {
    env: { ...session.env, ...env },
    stdio: 'ignore',
  });
  const exited = new Promise<void>((resolve) => child.once('exit', () => resolve()));
  const url = `http://127.0.0.1:${port}`;
  const close = async () => {
    if (child.exitCode === null && child.signalCode === null) {
      child.kill('SIGTERM');
      await exited;
    }
  };
  try {
    await waitFor(async () => ((await fetch(`${url}/status`)).ok ? true : undefined), 'WebKitWebDriver');
  } catch (error) {
    await close();
    throw error;
  }
  return { url, close };
}

async function call<T>(method: string, url: string, body?: unknown): Promise<T> {
  const response = await fetch(url, {
    method,
    // A host that cannot start must fail the test, not hang it.
    signal: AbortSignal.timeout(60_000),
    headers: body === undefined ? undefined : { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const answer = (await response.json()) as { value: T & { error?: string; message?: string } };
  if (!response.ok) throw new Error(`WebDriver ${method} ${url}: ${answer.value?.error} ${answer.value?.message}`);
  return answer.value;
}

/** One driven window of the host (`--automation`). */
export class HostSession {
  private constructor(
    private readonly base: string,
    readonly id: string,
  ) {}

  static async create(driver: WebDriver): Promise<HostSession> {
    const binary = requireFile(hostBinary, 'run `make build` first');
    const caps = { capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary, args: ['--automation'] } } } };
    const created = await call<{ sessionId: string }>('POST', `${driver.url}/session`, caps);
    return new HostSession(`${driver.url}/session/${created.sessionId}`, created.sessionId);
  }

  navigate(url: string): Promise<unknown> {
    return call('POST', `${this.base}/url`, { url });
  }

  /** Runs a function body in the page; `arguments` holds `args`. */
  execute<T>(script: string, args: unknown[] = []): Promise<T> {
    return call<T>('POST', `${this.base}/execute/sync`, { script, args });
  }

  async waitUntil(script: string, what: string, timeoutMs = 20_000): Promise<void> {
    await waitFor(async () => ((await this.execute<boolean>(script)) ? true : undefined), what, { timeoutMs, intervalMs: 200 });
  }

  async screenshot(path: string): Promise<void> {
    const png = await call<string>('GET', `${this.base}/screenshot`);
    writeFileSync(path, Buffer.from(png, 'base64'));
  }

  async end(): Promise<void> {
    await call('DELETE', this.base).catch(() => undefined);
  }
}

/** Page-side helper: types into a React input (native setter, then an input event). */
export const TYPE_INTO = `
  function typeInto(selector, value) {
    const input = document.querySelector(selector);
    if (!input) throw new Error('no ' + selector);
    const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
    setter.call(input, value);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  }
`;
