const OPEN_PATHS = [
  '/api/auth/login',
  '/api/auth/signup',
  '/api/auth/refresh',
  '/api/auth/forgot-password',
  '/api/auth/login/verify-mfa',
] as const;

export const REFRESH_PATH = '/api/auth/refresh';

/** Open paths never carry a bearer and never trigger a token refresh. */
export function isOpenPath(path: string): boolean {
  return OPEN_PATHS.some((open) => path.includes(open));
}
