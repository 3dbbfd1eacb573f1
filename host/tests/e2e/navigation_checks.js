// Frames and pages that are not the host's own content.
const results = {};
// A sandboxed frame has an opaque origin: no bridge, and a message with a
// guessed token is refused.
results.frame = await new Promise((resolve) => {
  addEventListener('message', (event) => resolve(event.data), { once: true });
  const frame = document.createElement('iframe');
  frame.sandbox = 'allow-scripts';
  frame.srcdoc = `<script>
    const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.veltra;
    const out = { bridge: typeof window.__VELTRA_HOST__ };
    const report = () => parent.postMessage(out, '*');
    if (!handler) { out.forged = 'no handler'; report(); }
    else handler.postMessage(JSON.stringify({ token: 'guessed', cmd: 'plugin:app|version', args: {} })).then(
      (value) => { out.forged = 'resolved ' + value; report(); },
      (error) => { out.forged = 'rejected ' + (error && error.message ? error.message : error); report(); });
  <\/script>`;
  document.body.appendChild(frame);
  setTimeout(() => resolve({ timeout: true }), 5000);
});
// New windows and pages elsewhere go to the system browser; the page stays.
results.openedWindow = window.open('__REMOTE__/new-window');
location.href = '__REMOTE__/elsewhere';
await new Promise((resolve) => setTimeout(resolve, 2000));
results.origin = location.origin;
results.bridgeStillThere = typeof window.__VELTRA_HOST__;
return results;
