import type { ReactNode } from 'react';
import { QueryClientProvider } from '@tanstack/react-query';
import { I18nextProvider } from 'react-i18next';
import { queryClient } from '@/core/api/queryClient';
import { i18n } from '@/core/i18n/i18n';
import { HydrationGate } from '@/core/shell/HydrationGate';
import { ThemeProvider } from '@/core/theme/ThemeProvider';
import { AuthProvider } from '@/features/accounts/auth/AuthProvider';

/**
 * The shared providers, outermost first: catalogue, query cache, theme, then
 * (once the saved state is read) the auth context. The shared pickers and
 * filter states of the feature areas join inside the auth context.
 */
export function Providers({ children }: { children: ReactNode }) {
  return (
    <I18nextProvider i18n={i18n}>
      <QueryClientProvider client={queryClient}>
        <ThemeProvider>
          <HydrationGate>
            <AuthProvider>{children}</AuthProvider>
          </HydrationGate>
        </ThemeProvider>
      </QueryClientProvider>
    </I18nextProvider>
  );
}
