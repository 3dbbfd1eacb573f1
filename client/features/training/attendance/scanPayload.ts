const BARE_TOKEN = /^[A-Za-z0-9_-]{43,44}$/;
const LINK_MARK = '/validate-attendance?token=';

/** The check-in token a scanned payload carries, or null when it carries none. */
export function tokenOfPayload(payload: string): string | null {
  const text = payload.trim();
  if (text === '') return null;
  const at = text.indexOf(LINK_MARK);
  if (at >= 0) {
    const token = decodeURIComponent(text.slice(at + LINK_MARK.length).split(/[&#]/)[0] ?? '');
    if (token !== '') return token;
  }
  try {
    const token = new URL(text).searchParams.get('token');
    if (token) return token;
  } catch {
    // Not a URL: maybe the token alone.
  }
  return BARE_TOKEN.test(text) ? text : null;
}
