// The page side of the bridge (app/bridge.js), run in a bare VM context with
// a stand-in for WebKit's message handler.
//   node --test host/tests/bridge_script_test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import vm from 'node:vm';

const source = readFileSync(new URL('../app/bridge.js', import.meta.url), 'utf8');

// Loads the bridge into a fresh global; `answer(message)` plays the host and
// returns the reply promise that postMessage hands back.
function load({ token = 'tok', apiBaseUrl = null, answer } = {}) {
  const posted = [];
  const window = {
    webkit: {
      messageHandlers: {
        veltra: {
          postMessage(text) {
            const message = JSON.parse(text);
            posted.push(message);
            return answer ? answer(message) : Promise.resolve('null');
          },
        },
      },
    },
    console,
  };
  window.globalThis = window;
  const script = source
    .replace('__VELTRA_TOKEN__', token)
    .replace('__VELTRA_API_BASE_URL__', apiBaseUrl === null ? 'null' : JSON.stringify(apiBaseUrl));
  const context = vm.createContext(window);
  vm.runInContext('var window = globalThis;' + script, context);
  return { window: context, posted };
}

test('one frozen object under both names, apiBaseUrl only when given', () => {
  const { window } = load();
  const host = window.__VELTRA_HOST__;
  assert.equal(typeof host.invoke, 'function');
  assert.equal(window.__VELTRA_IPC__, host);
  assert.ok(Object.isFrozen(host));
  assert.equal('apiBaseUrl' in host, false);
  assert.throws(() => {
    'use strict';
    window.__VELTRA_HOST__ = {};
  });
  const withUrl = load({ apiBaseUrl: 'http://127.0.0.1:9000' }).window.__VELTRA_HOST__;
  assert.equal(withUrl.apiBaseUrl, 'http://127.0.0.1:9000');
});

test('no bridge when the page has no message handler', () => {
  const context = vm.createContext({ console });
  vm.runInContext('var window = globalThis;' + source.replace('__VELTRA_API_BASE_URL__', 'null'), context);
  assert.equal(context.__VELTRA_HOST__, undefined);
});

test('invoke sends token, command and arguments, and parses the JSON answer', async () => {
  const { window, posted } = load({ answer: () => Promise.resolve('{"ok":true}') });
  const result = await window.__VELTRA_HOST__.invoke('plugin:dialog|ask', { message: 'm', title: 't' });
  assert.deepEqual({ ...result }, { ok: true });
  assert.deepEqual(JSON.parse(JSON.stringify(posted)), [
    { token: 'tok', cmd: 'plugin:dialog|ask', args: { message: 'm', title: 't' } },
  ]);
});

test('a refusal from the host becomes a rejected promise with its text', async () => {
  const { window } = load({ answer: () => Promise.reject('command plugin:process|exit is not allowed') });
  await assert.rejects(window.__VELTRA_HOST__.invoke('plugin:process|exit'), (error) => {
    assert.equal(error.message, 'command plugin:process|exit is not allowed');
    return true;
  });
});

test('bad calls reject without reaching the host', async () => {
  const { window, posted } = load();
  const host = window.__VELTRA_HOST__;
  const cyclic = {};
  cyclic.self = cyclic;
  for (const [cmd, args] of [[42, {}], ['plugin:app|version', [1]], ['plugin:app|version', 'x'], ['plugin:app|version', { cyclic }]]) {
    await assert.rejects(host.invoke(cmd, args));
  }
  assert.equal(posted.length, 0);
});

test('progress channel: events reach the callback in order, the result waits for the close', async () => {
  let finishHost;
  const { window, posted } = load({
    answer: () =>
      new Promise((resolve) => {
        finishHost = resolve;
      }),
  });
  const events = [];
  let settled = false;
  const call = window.__VELTRA_HOST__
    .invoke('plugin:updater|download_and_install', { rid: 1, onEvent: (e) => events.push(e.event) })
    .then((value) => {
      settled = true;
      return value;
    });
  const wire = posted[0].args.onEvent;
  assert.equal(typeof wire.__veltraChannel, 'number');
  const deliver = window.__VELTRA_CHANNEL__;
  deliver(wire.__veltraChannel, 'event', '{"event":"Started","data":{"contentLength":10}}');
  deliver(wire.__veltraChannel, 'event', '{"event":"Progress","data":{"chunkLength":10}}');
  finishHost('null'); // the answer overtakes the last event
  await new Promise((resolve) => setTimeout(resolve, 10));
  assert.equal(settled, false, 'must not settle before the channel is closed');
  deliver(wire.__veltraChannel, 'event', '{"event":"Finished"}');
  deliver(wire.__veltraChannel, 'close', 'null');
  assert.equal(await call, null);
  assert.deepEqual(events, ['Started', 'Progress', 'Finished']);
  // A closed channel ignores anything sent later.
  deliver(wire.__veltraChannel, 'event', '{"event":"Late"}');
  assert.deepEqual(events, ['Started', 'Progress', 'Finished']);
});

test('a refused call with a channel rejects at once and drops the channel', async () => {
  const { window, posted } = load({ answer: () => Promise.reject('not allowed') });
  const events = [];
  await assert.rejects(window.__VELTRA_HOST__.invoke('plugin:updater|download', { onEvent: (e) => events.push(e) }));
  window.__VELTRA_CHANNEL__(posted[0].args.onEvent.__veltraChannel, 'event', '{"event":"Started"}');
  assert.deepEqual(events, []);
});

test('a throwing progress callback does not break the call', async () => {
  const { window, posted } = load({ answer: () => Promise.resolve('7') });
  const original = console.error;
  console.error = () => {};
  try {
    const call = window.__VELTRA_HOST__.invoke('plugin:updater|download', {
      onEvent: () => {
        throw new Error('boom');
      },
    });
    const id = posted[0].args.onEvent.__veltraChannel;
    window.__VELTRA_CHANNEL__(id, 'event', '{}');
    window.__VELTRA_CHANNEL__(id, 'close', 'null');
    assert.equal(await call, 7);
  } finally {
    console.error = original;
  }
});
