// The icon set is one SVG sprite. It is placed inside the page once, so that
// `<use href="#name">` resolves in the same document and the sprite's own
// styles (fill and stroke rules) apply to every icon.
const SPRITE_URL = new URL('../../node_modules/ionicons/dist/ionicons.symbols.svg', import.meta.url).href;
const CONTAINER_ID = 'veltra-icon-sprite';

let loading: Promise<void> | null = null;

export function loadIconSprite(url: string = SPRITE_URL): Promise<void> {
  if (loading) return loading;
  loading = (async () => {
    if (document.getElementById(CONTAINER_ID)) return;
    const response = await fetch(url);
    if (!response.ok) throw new Error(`icon sprite answered ${response.status}`);
    const text = await response.text();
    const container = document.createElement('div');
    container.id = CONTAINER_ID;
    container.setAttribute('aria-hidden', 'true');
    container.style.display = 'none';
    container.innerHTML = text;
    document.body.prepend(container);
  })();
  loading.catch(() => {
    loading = null;
  });
  return loading;
}
