// The client's start-up: crash reporting, fonts, then the providers and the
// route tree once the fonts are loaded or have failed.
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { BrowserRouter } from 'react-router';
import { initCrashReporting } from '@/core/shell/crashReporting';
import { ErrorBoundary } from '@/core/shell/ErrorBoundary';
import { loadFonts } from '@/core/shell/fonts';
import { Providers } from '@/core/shell/Providers';
import { RootLayout } from '@/core/shell/RootLayout';
import '@/core/ui/ui.css';
import '@/core/shell/shell.css';

export async function startApp(container: HTMLElement): Promise<void> {
  initCrashReporting();
  await loadFonts();
  createRoot(container).render(
    <StrictMode>
      <ErrorBoundary onHome={() => window.location.replace('/')}>
        <BrowserRouter>
          <Providers>
            <RootLayout />
          </Providers>
        </BrowserRouter>
      </ErrorBoundary>
    </StrictMode>,
  );
}
