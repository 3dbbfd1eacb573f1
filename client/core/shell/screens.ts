// The screens built so far, by path. A path of the route table without an
// entry here shows the not-found screen until its screen lands.
import type { ComponentType } from 'react';
import { registerScreenPaths } from '@/core/routing/screenRegistry';
import { LoginScreen } from '@/features/accounts/screens/LoginScreen';
import { MfaDisableScreen } from '@/features/accounts/screens/MfaDisableScreen';
import { MfaSetupScreen } from '@/features/accounts/screens/MfaSetupScreen';
import { MfaVerifyScreen } from '@/features/accounts/screens/MfaVerifyScreen';
import { DesignScreen } from '@/core/shell/screens/DesignScreen';
import { EnvironmentSwitcherScreen } from '@/core/shell/screens/EnvironmentSwitcherScreen';
import { AcademyHomeScreen } from '@/features/academy/components/AcademyGate';
import { JoinAcademyScreen } from '@/features/academy/screens/JoinAcademyScreen';
import { GraduationAnalyticsScreen } from '@/features/training/screens/GraduationAnalyticsScreen';
import { GraduationFormScreen } from '@/features/training/screens/GraduationFormScreen';
import { GraduationHistoryScreen } from '@/features/training/screens/GraduationHistoryScreen';
import { GraduationPathDetailScreen } from '@/features/training/screens/GraduationPathDetailScreen';
import { GraduationPathFormScreen } from '@/features/training/screens/GraduationPathFormScreen';
import { GraduationPathsScreen } from '@/features/training/screens/GraduationPathsScreen';
import { StudentProgressScreen } from '@/features/training/screens/StudentProgressScreen';

export const SCREENS: Readonly<Record<string, ComponentType>> = {
  '/login': LoginScreen,
  '/mfa-verify': MfaVerifyScreen,
  '/mfa-setup': MfaSetupScreen,
  '/mfa-disable': MfaDisableScreen,
  '/design': DesignScreen,
  '/environment-switcher': EnvironmentSwitcherScreen,
  '/': AcademyHomeScreen,
  '/join-academy': JoinAcademyScreen,
  '/graduation-form': GraduationFormScreen,
  '/graduation-history/:id': GraduationHistoryScreen,
  '/graduation-path-form': GraduationPathFormScreen,
  '/student-progress': StudentProgressScreen,
  '/owner/graduation-paths': GraduationPathsScreen,
  '/owner/graduation-paths/:id': GraduationPathDetailScreen,
  '/owner/graduation-paths/analytics': GraduationAnalyticsScreen,
};

registerScreenPaths(Object.keys(SCREENS));
