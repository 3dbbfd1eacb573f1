import { useMutation } from '@tanstack/react-query';
import { useEffect, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate, useSearchParams } from 'react-router';
import { useAuth } from '@/core/auth/authContext';
import { isApiError } from '@/core/api/apiError';
import { savePendingDeepLink } from '@/core/routing/pendingDeepLink';
import { hasScreen } from '@/core/routing/screenRegistry';
import { Button } from '@/core/ui/Button';
import { Icon } from '@/core/ui/Icon';
import { useCloseModal } from '@/core/ui/ModalRoute';
import { Spinner } from '@/core/ui/Spinner';
import { useEscapeKey } from '@/core/ui/useEscapeKey';
import { validateTokenMutation } from '@/features/training/api/qrAttendanceHooks';
import { refusalText } from '@/features/training/attendance/validationMessage';
import './attendance.css';

const key = (name: string) => `classes:qrAttendance.validate.${name}`;
const CLOSE_AFTER_SUCCESS_MS = 2000;

/** The page behind a check-in code's link: checks the student in once. */
export function ValidateAttendanceScreen() {
  const { t } = useTranslation();
  const { isInitializing, isAuthenticated } = useAuth();
  const [params] = useSearchParams();
  const navigate = useNavigate();
  const close = useCloseModal();
  const token = params.get('token') ?? '';
  const signedOut = !isInitializing && !isAuthenticated;
  const validation = useMutation(validateTokenMutation());
  const started = useRef(false);
  useEscapeKey(close);

  useEffect(() => {
    if (!signedOut) return;
    // Reopened after signing in.
    void savePendingDeepLink(`/validate-attendance?token=${encodeURIComponent(token)}`).then(() =>
      navigate(hasScreen('/login') ? '/login' : '/', { replace: true }),
    );
  }, [signedOut, token, navigate]);

  const { mutate } = validation;
  useEffect(() => {
    if (isInitializing || !isAuthenticated || token === '' || started.current) return;
    started.current = true;
    mutate(token);
  }, [isInitializing, isAuthenticated, token, mutate]);

  useEffect(() => {
    if (!validation.isSuccess) return undefined;
    const timer = setTimeout(close, CLOSE_AFTER_SUCCESS_MS);
    return () => clearTimeout(timer);
  }, [validation.isSuccess, close]);

  if (isInitializing || signedOut) {
    return <Panel icon={<Spinner />} title={t(key('initializingTitle'))} message={t(key('initializingMessage'))} state="initializing" />;
  }
  const closeButton = (
    <Button variant="outline" onClick={close} autoFocus data-testid="validate-close">
      {t('common:buttons.close')}
    </Button>
  );
  if (token === '') {
    return (
      <Panel icon={<Icon name="alert-circle-outline" size={56} color="var(--color-error)" />} title={t(key('noTokenTitle'))} message={t(key('noTokenMessage'))} state="no-token">
        {closeButton}
      </Panel>
    );
  }
  if (validation.isSuccess) {
    return (
      <Panel
        icon={<Icon name="checkmark-circle" size={56} color="var(--color-success)" />}
        title={t(key('successHeadline'))}
        subtitle={validation.data.class_title}
        message={validation.data.message || t(key('successFallback'))}
        state="success"
      />
    );
  }
  if (validation.isError) {
    const error = validation.error;
    const text = isApiError(error) ? refusalText(error.message, error.code) : refusalText(undefined);
    return (
      <Panel
        icon={<Icon name="close-circle" size={56} color="var(--color-error)" />}
        title={t(key('errorHeadline'))}
        message={'key' in text ? t(text.key) : text.message}
        state="error"
      >
        {closeButton}
      </Panel>
    );
  }
  return <Panel icon={<Spinner />} title={t(key('processingTitle'))} message={t(key('processingMessage'))} state="validating" />;
}

interface PanelProps {
  icon: React.ReactNode;
  title: string;
  subtitle?: string;
  message: string;
  state: string;
  children?: React.ReactNode;
}

function Panel({ icon, title, subtitle, message, state, children }: PanelProps) {
  return (
    <div className="at-screen at-centered" data-testid="validate-attendance" data-state={state} role="status">
      {icon}
      <h1>{title}</h1>
      {subtitle && <h2>{subtitle}</h2>}
      <p data-testid="validate-message">{message}</p>
      {children}
    </div>
  );
}
