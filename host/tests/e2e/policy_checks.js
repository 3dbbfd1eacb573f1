// What the page's content policy lets through. Both servers answer CORS for
// the page, so only the policy can stop a request to the one elsewhere.
const violations = [];
document.addEventListener('securitypolicyviolation', (event) => violations.push(event.effectiveDirective));
const seen = {};
const shell = await fetch('/');
seen.header = shell.headers.get('content-security-policy');

window.__inlineScriptRan = false;
const script = document.createElement('script');
script.textContent = 'window.__inlineScriptRan = true;';
document.head.appendChild(script);
seen.inlineScriptRan = window.__inlineScriptRan;

const style = document.createElement('style');
style.textContent = '#root { outline: 7px solid red; }';
document.head.appendChild(style);
seen.inlineStyleApplied = getComputedStyle(document.getElementById('root')).outlineWidth === '7px';
// The start page's own inline style (its font faces and layout) still applies,
// and so do the styles inside the icon sprite the page places in itself.
seen.pageStyleApplied = getComputedStyle(document.body).overflow === 'hidden';
const sprite = await new Promise((resolve) => {
  const look = () => document.querySelector('#veltra-icon-sprite style');
  const deadline = Date.now() + 15000;
  const poll = () => (look() || Date.now() > deadline ? resolve(look()) : setTimeout(poll, 100));
  poll();
});
seen.spriteStyleApplied = sprite ? sprite.sheet !== null && sprite.sheet.cssRules.length > 0 : 'no sprite';

try {
  seen.evalRan = eval('1 + 1') === 2;
} catch (error) {
  seen.evalRan = false;
}

const reach = async (url) => {
  try {
    return (await fetch(url)).status;
  } catch (error) {
    return 'refused';
  }
};
const image = (url) =>
  new Promise((resolve) => {
    const img = new Image();
    img.onload = () => resolve('loaded');
    img.onerror = () => resolve('refused');
    img.src = url;
  });
seen.fetchService = await reach('__SERVICE__/api/probe');
seen.fetchElsewhere = await reach('__ELSEWHERE__/api/probe');
seen.imageService = await image('__SERVICE__/pixel.png');
seen.imageElsewhere = await image('__ELSEWHERE__/pixel.png');
seen.imageObjects = await image('__OBJECTS__/pixel.png');
seen.uploadObjects = await reach('__OBJECTS__/api/probe');
seen.imageData = await image(
  'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==',
);
seen.violations = violations;
return seen;
