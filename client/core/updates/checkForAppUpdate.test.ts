import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { HostBridge } from '@/core/api/hostBridge';

type Handler = (args: Record<string, unknown> | undefined) => unknown;

const offer = {
  rid: 7,
  currentVersion: '1.0.850',
  version: '1.0.851',
  date: '2026-12-01T10:00:00Z',
  body: 'Corrections de la page de présence',
  rawJson: { version: '1.0.851' },
};

// A stand-in for the object the desktop host installs: records every command and answers
// from a table of handlers (an absent handler rejects like a refused command).
function installBridge(handlers: Record<string, Handler>, globalName: '__VELTRA_HOST__' | '__VELTRA_IPC__' = '__VELTRA_HOST__') {
  const calls: { cmd: string; args: Record<string, unknown> | undefined }[] = [];
  const bridge: HostBridge = {
    invoke: vi.fn(async (cmd: string, args?: object) => {
      calls.push({ cmd, args: args as Record<string, unknown> | undefined });
      const handler = handlers[cmd];
      if (!handler) throw new Error(`command ${cmd} not allowed`);
      return handler(args as Record<string, unknown> | undefined);
    }),
  };
  window[globalName] = Object.freeze(bridge);
  return calls;
}

// The module keeps its once-per-page flag, so every test loads a fresh copy (a new page).
async function loadCheck() {
  vi.resetModules();
  return (await import('./checkForAppUpdate')).checkForAppUpdate;
}

const commands = (calls: { cmd: string }[]) => calls.map((c) => c.cmd);

beforeEach(() => {
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  vi.spyOn(console, 'info').mockImplementation(() => {});
});

afterEach(() => {
  delete window.__VELTRA_HOST__;
  delete window.__VELTRA_IPC__;
  vi.restoreAllMocks();
});

describe('checkForAppUpdate', () => {
  it('does nothing in a browser, not even a request to the release feed', async () => {
    const fetchSpy = vi.spyOn(globalThis, 'fetch');
    const checkForAppUpdate = await loadCheck();
    await expect(checkForAppUpdate()).resolves.toBeUndefined();
    expect(fetchSpy).not.toHaveBeenCalled();
  });

  it('shows no dialog when the host has no newer release', async () => {
    const calls = installBridge({ 'plugin:updater|check': () => null });
    await (await loadCheck())();
    expect(calls).toEqual([{ cmd: 'plugin:updater|check', args: {} }]);
  });

  it.each([
    ['with notes', offer.body, `Une nouvelle version (1.0.851) est disponible.\n\n${offer.body}`],
    ['without notes', null, 'Une nouvelle version (1.0.851) est disponible.\n\n'],
  ])('asks in French %s and stops when the user declines', async (_case, body, message) => {
    const calls = installBridge({
      'plugin:updater|check': () => ({ ...offer, body }),
      'plugin:dialog|ask': () => false,
    });
    await (await loadCheck())();
    expect(calls).toEqual([
      { cmd: 'plugin:updater|check', args: {} },
      { cmd: 'plugin:dialog|ask', args: { message, title: 'Mise à jour disponible', kind: 'info' } },
    ]);
  });

  it('downloads and installs with a progress channel, then restarts', async () => {
    const events: unknown[] = [];
    let installed = false;
    let restartedAfterInstall = false;
    const calls = installBridge({
      'plugin:updater|check': () => offer,
      'plugin:dialog|ask': () => true,
      'plugin:updater|download_and_install': async (args) => {
        const onEvent = args?.onEvent as (event: unknown) => void;
        for (const event of [
          { event: 'Started', data: { contentLength: 30 } },
          { event: 'Progress', data: { chunkLength: 10 } },
          { event: 'Progress', data: { chunkLength: 20 } },
          { event: 'Finished' },
        ]) {
          onEvent(event);
          events.push(event);
        }
        await new Promise((resolve) => setTimeout(resolve, 5));
        installed = true;
        return null;
      },
      'plugin:process|restart': () => {
        restartedAfterInstall = installed;
        return null;
      },
    });
    await (await loadCheck())();
    expect(commands(calls)).toEqual([
      'plugin:updater|check',
      'plugin:dialog|ask',
      'plugin:updater|download_and_install',
      'plugin:process|restart',
    ]);
    expect(calls[2]?.args).toEqual({ rid: 7, onEvent: expect.any(Function) });
    expect(calls[3]?.args).toBeUndefined();
    expect(restartedAfterInstall).toBe(true);
    expect(events).toHaveLength(4);
    expect(console.info).toHaveBeenCalledWith('[Updater] downloaded 30 bytes of 1.0.851');
  });

  it('works through the second global name as well', async () => {
    const calls = installBridge({ 'plugin:updater|check': () => null }, '__VELTRA_IPC__');
    await (await loadCheck())();
    expect(commands(calls)).toEqual(['plugin:updater|check']);
  });

  it.each([
    ['the check fails', { 'plugin:updater|check': () => Promise.reject(new Error('offline')) }, ['plugin:updater|check']],
    ['the check answers nonsense', { 'plugin:updater|check': () => ({ version: 5 }) }, ['plugin:updater|check']],
    [
      'the dialog fails',
      { 'plugin:updater|check': () => offer, 'plugin:dialog|ask': () => Promise.reject(new Error('no dialog')) },
      ['plugin:updater|check', 'plugin:dialog|ask'],
    ],
    [
      'the signature is refused',
      {
        'plugin:updater|check': () => offer,
        'plugin:dialog|ask': () => true,
        'plugin:updater|download_and_install': () =>
          Promise.reject(new Error('The signature was created with a different key than the one provided')),
        'plugin:process|restart': () => null,
      },
      ['plugin:updater|check', 'plugin:dialog|ask', 'plugin:updater|download_and_install'],
    ],
    [
      'the restart fails',
      {
        'plugin:updater|check': () => offer,
        'plugin:dialog|ask': () => true,
        'plugin:updater|download_and_install': () => null,
        'plugin:process|restart': () => Promise.reject(new Error('refused')),
      },
      ['plugin:updater|check', 'plugin:dialog|ask', 'plugin:updater|download_and_install', 'plugin:process|restart'],
    ],
  ] as [string, Record<string, Handler>, string[]][])(
    'stays silent when %s',
    async (_case, handlers, expected) => {
      const calls = installBridge(handlers);
      await expect((await loadCheck())()).resolves.toBeUndefined();
      expect(commands(calls)).toEqual(expected);
      expect(console.warn).toHaveBeenCalledTimes(1);
    },
  );

  it('runs once per page load', async () => {
    const calls = installBridge({ 'plugin:updater|check': () => null });
    const checkForAppUpdate = await loadCheck();
    await Promise.all([checkForAppUpdate(), checkForAppUpdate()]);
    await checkForAppUpdate();
    expect(commands(calls)).toEqual(['plugin:updater|check']);

    // A reload (sign-in, sign-out) is a new page and asks again.
    await (await loadCheck())();
    expect(commands(calls)).toEqual(['plugin:updater|check', 'plugin:updater|check']);
  });
});
