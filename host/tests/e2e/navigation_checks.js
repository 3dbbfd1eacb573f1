// Frames and pages that are not the host's own content.
const results = {};
// A frame from elsewhere gets no bridge, a message with a guessed token is
// refused, and its window.open (no click) goes nowhere.
results.frame = await new Promise((resolve) => {
  addEventListener('message', (event) => resolve(event.data), { once: true });
  const frame = document.createElement('iframe');
  frame.src = '__REMOTE__/frame';
  document.body.appendChild(frame);
  setTimeout(() => resolve({ timeout: true }), 5000);
});
// Without a click, window.open opens nothing; a page elsewhere goes to the
// system browser and the page stays.
results.openedWindow = window.open('__REMOTE__/new-window');
location.href = '__REMOTE__/elsewhere';
await new Promise((resolve) => setTimeout(resolve, 2000));
results.origin = location.origin;
results.bridgeStillThere = typeof window.__VELTRA_HOST__;
return results;
