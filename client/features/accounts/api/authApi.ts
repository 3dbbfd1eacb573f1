import { fetchCurrentUser } from '@/core/auth/currentUser';
import { apiClient, unwrapData } from '@/core/api/apiClient';
import type { CurrentUser } from '@/core/stores/profileTypes';

/** What the service answers when the password is right and a second factor is due. */
export interface MfaChallenge {
  mfa_required: true;
  challenge_token: string;
}

/** A signed-in answer; `token` is an older name of `access_token`. */
export interface TokenAnswer {
  access_token?: string;
  token?: string;
  refresh_token?: string;
  expires_at?: string;
  user?: CurrentUser;
}

export type LoginAnswer = MfaChallenge | TokenAnswer;

export interface MfaStatus {
  mfa_enabled: boolean;
  /** Recommended for this account. */
  mfa_required: boolean;
}

export interface MfaEnrolment {
  /** Shown for manual entry. */
  secret: string;
  /** The authenticator URI drawn as a QR code. */
  qr_code_url: string;
  backup_codes: string[];
}

export const AUTHENTICATOR_CODE_LENGTH = 6;
export const BACKUP_CODE_LENGTH = 8;

/** A value is a challenge exactly when the flag is true and the token a string. */
export function isMfaChallenge(value: unknown): value is MfaChallenge {
  if (typeof value !== 'object' || value === null) return false;
  const record = value as Record<string, unknown>;
  return record.mfa_required === true && typeof record.challenge_token === 'string';
}

/** The access token of a signed-in answer, under either of its names. */
export function accessTokenOf(answer: TokenAnswer): string | undefined {
  const value = answer.access_token ?? answer.token;
  return typeof value === 'string' && value !== '' ? value : undefined;
}

export const authApi = {
  async login(login: string, password: string): Promise<LoginAnswer> {
    const response = await apiClient.post('/api/auth/login', { login, password });
    return unwrapData<LoginAnswer>(response.body);
  },

  async verifyMfaLogin(challengeToken: string, code: string): Promise<TokenAnswer> {
    const response = await apiClient.post('/api/auth/login/verify-mfa', {
      challenge_token: challengeToken,
      mfa_code: code,
    });
    return unwrapData<TokenAnswer>(response.body);
  },

  me: fetchCurrentUser,

  async refresh(refreshToken: string): Promise<TokenAnswer> {
    // The refresh token travels as the bearer; an empty one lets the service's cookie speak.
    const headers: Record<string, string> = refreshToken ? { Authorization: `Bearer ${refreshToken}` } : {};
    const response = await apiClient.post('/api/auth/refresh', {}, { headers });
    return unwrapData<TokenAnswer>(response.body);
  },

  async logout(): Promise<void> {
    await apiClient.post('/api/auth/logout');
  },

  async removePushToken(token: string): Promise<void> {
    await apiClient.delete('/api/users/me/push-tokens', { body: { token } });
  },

  async mfaStatus(): Promise<MfaStatus> {
    const response = await apiClient.get('/api/auth/mfa/status');
    return unwrapData<MfaStatus>(response.body);
  },

  async mfaSetup(): Promise<MfaEnrolment> {
    const response = await apiClient.post('/api/auth/mfa/setup');
    return unwrapData<MfaEnrolment>(response.body);
  },

  async mfaVerifySetup(code: string): Promise<void> {
    await apiClient.post('/api/auth/mfa/verify-setup', { code });
  },

  async mfaDisable(code: string): Promise<void> {
    await apiClient.post('/api/auth/mfa/disable', { code });
  },
};

/** Query-cache key of the second-factor status. */
export const MFA_STATUS_KEY = ['mfa-status'] as const;
export const MFA_STATUS_STALE_MS = 300_000;
