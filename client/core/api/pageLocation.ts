/** Full-page navigation, kept behind an object so tests can observe it. */
export const pageLocation = {
  replace(path: string): void {
    window.location.replace(path);
  },
};
