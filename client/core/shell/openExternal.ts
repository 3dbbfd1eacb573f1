/** Opens an address outside the client: the system browser, or the mail program for mailto. */
export function openExternal(url: string): void {
  window.open(url, '_blank', 'noopener,noreferrer');
}
