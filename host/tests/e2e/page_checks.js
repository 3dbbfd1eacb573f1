// Runs inside the start page (body of an async function). Returns what it saw.
const host = window.__VELTRA_HOST__;
const seen = {
  bridge: typeof host === 'object' && host !== null,
  sameObject: host === window.__VELTRA_IPC__,
  frozen: Object.isFrozen(host),
  invokeIsFunction: typeof (host && host.invoke) === 'function',
  apiBaseUrl: host ? host.apiBaseUrl ?? null : null,
  origin: location.origin,
};
const outcome = async (cmd, args) => {
  try {
    return { resolved: await host.invoke(cmd, args) };
  } catch (error) {
    return { rejected: String(error && error.message) };
  }
};
seen.version = await outcome('plugin:app|version');
seen.identifier = await outcome('plugin:app|identifier');
seen.title = await outcome('plugin:window|title');
seen.exit = await outcome('plugin:process|exit');
seen.unknownFamily = await outcome('plugin:shell|open', { path: '/' });
seen.notImplemented = await outcome('plugin:tray|new');
seen.badArgs = await outcome('plugin:app|version', [1]);
const shell = await (await fetch('/')).text();
const grouped = await fetch('/%28app%29/owner/dashboard');
seen.groupedRoute = { status: grouped.status, sameAsShell: (await grouped.text()) === shell };
const wellKnown = await fetch('/.well-known/assetlinks.json');
seen.wellKnown = {
  status: wellKnown.status,
  type: wellKnown.headers.get('content-type'),
  allowOrigin: wellKnown.headers.get('access-control-allow-origin'),
};
seen.rootElement = document.getElementById('root') !== null;
seen.viewport = [window.innerWidth, window.innerHeight];
seen.storedBefore = localStorage.getItem('veltra-e2e-marker');
localStorage.setItem('veltra-e2e-marker', '__MARKER__');
return seen;
