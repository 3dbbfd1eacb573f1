// Installed by the desktop host at document start, in the top frame of pages
// served under veltra://localhost only. The host replaces the two
// placeholders below before injecting this script.
(() => {
  'use strict';
  const token = '__VELTRA_TOKEN__';
  const apiBaseUrl = __VELTRA_API_BASE_URL__;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers.veltra;
  if (!handler) return;
  // Captured now, before any page script could replace them.
  const post = handler.postMessage.bind(handler);
  const { stringify, parse } = JSON;

  // channel id -> { fn, closed: Promise, close: () => void }
  const channels = new Map();
  let nextChannel = 1;

  const openChannel = (fn) => {
    const id = nextChannel++;
    let close;
    const closed = new Promise((resolve) => {
      close = resolve;
    });
    channels.set(id, { fn, closed, close });
    return id;
  };

  // The host streams progress events here, then closes each channel of a
  // command before answering it.
  Object.defineProperty(window, '__VELTRA_CHANNEL__', {
    value: (id, kind, payload) => {
      const channel = channels.get(id);
      if (!channel) return;
      if (kind === 'close') {
        channels.delete(id);
        channel.close();
        return;
      }
      try {
        channel.fn(parse(payload));
      } catch (error) {
        console.error('[Bridge] progress callback failed', error);
      }
    },
    enumerable: false,
    writable: false,
    configurable: false,
  });

  const toError = (reason) =>
    reason instanceof Error ? reason : new Error(typeof reason === 'string' ? reason : String(reason && reason.message ? reason.message : reason));

  const invoke = (cmd, args) => {
    if (typeof cmd !== 'string') return Promise.reject(new Error('command identifier must be a string'));
    const ids = [];
    let payload;
    try {
      const wire = {};
      if (args !== undefined && args !== null) {
        if (typeof args !== 'object' || Array.isArray(args)) throw new Error('command arguments must be an object');
        for (const [key, value] of Object.entries(args)) {
          if (typeof value === 'function') {
            const id = openChannel(value);
            ids.push(id);
            wire[key] = { __veltraChannel: id };
          } else {
            wire[key] = value;
          }
        }
      }
      payload = stringify({ token, cmd, args: wire });
    } catch (error) {
      ids.forEach((id) => channels.delete(id));
      return Promise.reject(toError(error));
    }
    // A result settles only after every channel of the call was closed, so no
    // progress event arrives after the caller has seen it. A refusal may come
    // before the host ever saw the channels: those are dropped at once.
    const drained = () => Promise.all(ids.map((id) => (channels.get(id) ? channels.get(id).closed : undefined)));
    return post(payload).then(
      (reply) => drained().then(() => (reply === undefined || reply === null ? null : parse(reply))),
      (reason) => {
        ids.forEach((id) => channels.delete(id));
        throw toError(reason);
      },
    );
  };

  const host = { invoke };
  if (typeof apiBaseUrl === 'string' && apiBaseUrl !== '') host.apiBaseUrl = apiBaseUrl;
  Object.freeze(host);
  for (const name of ['__VELTRA_HOST__', '__VELTRA_IPC__']) {
    Object.defineProperty(window, name, { value: host, enumerable: false, writable: false, configurable: false });
  }
})();
