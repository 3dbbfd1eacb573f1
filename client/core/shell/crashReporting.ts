// Error events for the crash-report intake. Every error is sent (no
// sampling), nothing else is collected (no tracing, sessions or logs), and
// nothing the intake answers is relied upon.
import { APP_VERSION, crashReportEndpoint } from '@/core/config/appConfig';
import { useProfileStore } from '@/core/stores/profileStore';

export type CrashLevel = 'error' | 'warning';

export interface CrashEvent {
  level: CrashLevel;
  message: string;
  stack?: string;
  componentStack?: string;
  url: string;
  release: string;
  platform: 'desktop' | 'web';
  timestamp: string;
  user?: { id: number; email?: string };
  extra?: Record<string, string>;
}

interface CrashReporter {
  endpoint: string;
  send: (endpoint: string, event: CrashEvent) => Promise<void>;
}

let reporter: CrashReporter | null = null;

async function postEvent(endpoint: string, event: CrashEvent): Promise<void> {
  await fetch(endpoint, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(event),
    keepalive: true,
  });
}

function describe(error: unknown): { message: string; stack?: string } {
  if (error instanceof Error) return { message: error.message || error.name, stack: error.stack };
  if (typeof error === 'string') return { message: error };
  try {
    return { message: JSON.stringify(error) };
  } catch {
    return { message: String(error) };
  }
}

export function buildCrashEvent(level: CrashLevel, error: unknown, extra?: Record<string, string>): CrashEvent {
  const { message, stack } = describe(error);
  const user = useProfileStore.getState().user;
  const bridge = typeof window !== 'undefined' && (window.__VELTRA_HOST__ ?? window.__VELTRA_IPC__);
  return {
    level,
    message,
    stack,
    url: typeof window !== 'undefined' ? window.location.pathname : '',
    release: APP_VERSION,
    platform: bridge ? 'desktop' : 'web',
    timestamp: new Date().toISOString(),
    user: user ? { id: user.id, email: user.email } : undefined,
    extra,
  };
}

function send(event: CrashEvent): void {
  if (!reporter) return;
  reporter.send(reporter.endpoint, event).catch(() => {
    // A lost report must never disturb the user.
  });
}

export function captureException(error: unknown, extra?: Record<string, string>): void {
  send(buildCrashEvent('error', error, extra));
}

export function captureWarning(message: string, extra?: Record<string, string>): void {
  send(buildCrashEvent('warning', message, extra));
}

/** Starts reporting: uncaught errors and unhandled rejections go to the intake. */
export function initCrashReporting(
  options: { endpoint?: string; send?: CrashReporter['send'] } = {},
): () => void {
  reporter = { endpoint: options.endpoint ?? crashReportEndpoint(), send: options.send ?? postEvent };
  const onError = (event: ErrorEvent) => captureException(event.error ?? event.message);
  const onRejection = (event: PromiseRejectionEvent) => captureException(event.reason);
  window.addEventListener('error', onError);
  window.addEventListener('unhandledrejection', onRejection);
  return () => {
    window.removeEventListener('error', onError);
    window.removeEventListener('unhandledrejection', onRejection);
    reporter = null;
  };
}
