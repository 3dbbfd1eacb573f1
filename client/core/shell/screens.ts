// The screens built so far, by path. A path of the route table without an
// entry here shows the not-found screen until its screen lands.
import type { ComponentType } from 'react';
import { LoginScreen } from '@/features/accounts/screens/LoginScreen';
import { MfaDisableScreen } from '@/features/accounts/screens/MfaDisableScreen';
import { MfaSetupScreen } from '@/features/accounts/screens/MfaSetupScreen';
import { MfaVerifyScreen } from '@/features/accounts/screens/MfaVerifyScreen';
import { DesignScreen } from '@/core/shell/screens/DesignScreen';
import { EnvironmentSwitcherScreen } from '@/core/shell/screens/EnvironmentSwitcherScreen';

export const SCREENS: Readonly<Record<string, ComponentType>> = {
  '/login': LoginScreen,
  '/mfa-verify': MfaVerifyScreen,
  '/mfa-setup': MfaSetupScreen,
  '/mfa-disable': MfaDisableScreen,
  '/design': DesignScreen,
  '/environment-switcher': EnvironmentSwitcherScreen,
};

export function isScreenBuilt(path: string): boolean {
  return path in SCREENS;
}
