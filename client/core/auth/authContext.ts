// What every screen may ask about the signed-in user, and the sign-in actions.
// The accounts area provides the value (its AuthProvider); other areas read it
// here, so none of them depends on the accounts area itself.
import { createContext, useContext } from 'react';
import type { CurrentUser } from '@/core/stores/profileTypes';

export type LoginOutcome = { kind: 'signedIn' } | { kind: 'mfaRequired'; challengeToken: string; email: string };

export interface AuthContextValue {
  /** Opens the second-factor screen when one is due (and resolves with the challenge); otherwise the page reloads home. */
  login: (email: string, password: string) => Promise<LoginOutcome>;
  logout: () => Promise<void>;
  refreshUserProfile: () => Promise<void>;
  /** Renews the session (new claims after a membership change) and rereads the user. */
  refreshToken: () => Promise<void>;
  user: CurrentUser | null;
  isLoading: boolean;
  isInitializing: boolean;
  isAuthenticated: boolean;
}

export const AuthContext = createContext<AuthContextValue | null>(null);

export function useAuth(): AuthContextValue {
  const context = useContext(AuthContext);
  if (!context) throw new Error('useAuth must be used within AuthProvider');
  return context;
}
