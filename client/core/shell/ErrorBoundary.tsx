import { Component, type ErrorInfo, type ReactNode } from 'react';
import { captureException } from '@/core/shell/crashReporting';
import { ErrorScreen } from '@/core/shell/ErrorScreen';

interface ErrorBoundaryProps {
  children: ReactNode;
  /** Leaves the failed screen; the boundary resets itself first. */
  onHome: () => void;
}

interface ErrorBoundaryState {
  error: Error | null;
}

/** Catches render errors below it, reports them and shows the error screen. */
export class ErrorBoundary extends Component<ErrorBoundaryProps, ErrorBoundaryState> {
  state: ErrorBoundaryState = { error: null };

  static getDerivedStateFromError(error: Error): ErrorBoundaryState {
    return { error };
  }

  componentDidCatch(error: Error, info: ErrorInfo): void {
    captureException(error, info.componentStack ? { componentStack: info.componentStack } : undefined);
  }

  private retry = () => this.setState({ error: null });

  private home = () => {
    this.setState({ error: null });
    this.props.onHome();
  };

  render() {
    if (this.state.error) return <ErrorScreen error={this.state.error} onRetry={this.retry} onHome={this.home} />;
    return this.props.children;
  }
}
