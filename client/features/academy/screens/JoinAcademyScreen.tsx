import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate, useSearchParams } from 'react-router';
import { hasScreen } from '@/core/routing/screenRegistry';
import { savePendingDeepLink } from '@/core/routing/pendingDeepLink';
import { presentAlert } from '@/core/ui/alertStore';
import { Button, IconButton } from '@/core/ui/Button';
import { Icon } from '@/core/ui/Icon';
import { useCloseModal } from '@/core/ui/ModalRoute';
import { TextField } from '@/core/ui/TextField';
import { useEscapeKey } from '@/core/ui/useEscapeKey';
import { useAuth } from '@/core/auth/authContext';
import { describeJoinFailure, joinAcademyByCode } from '@/features/academy/joinAcademy';
import { checkAcademyCode } from '@/features/academy/membership';
import '@/features/academy/components/academy.css';

export function JoinAcademyScreen() {
  const { isInitializing, isAuthenticated } = useAuth();
  const [params] = useSearchParams();
  const navigate = useNavigate();
  const code = params.get('code');
  const signedOut = !isInitializing && !isAuthenticated;

  useEffect(() => {
    if (!signedOut) return;
    // Reopened after signing in.
    void savePendingDeepLink(code ? `/join-academy?code=${encodeURIComponent(code)}` : '/join-academy');
    navigate(hasScreen('/signup') ? '/signup' : '/login', { replace: true });
  }, [signedOut, code, navigate]);

  if (isInitializing || signedOut) return null;
  return <JoinAcademyForm initialCode={code ?? ''} />;
}

function JoinAcademyForm({ initialCode }: { initialCode: string }) {
  const { t } = useTranslation();
  const { refreshToken } = useAuth();
  const navigate = useNavigate();
  const close = useCloseModal();
  const [code, setCode] = useState(initialCode.toUpperCase());
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  useEscapeKey(close, !busy);

  const submit = async () => {
    const checked = checkAcademyCode(code);
    if ('problem' in checked) {
      setError(
        checked.problem.key === 'required'
          ? t('validation:academyCode.required')
          : t('validation:academyCode.minLength', { min: checked.problem.min }),
      );
      return;
    }
    setBusy(true);
    try {
      const outcome = await joinAcademyByCode(checked.code, refreshToken);
      const pending = outcome.status === 'pending_for_approval';
      presentAlert(
        pending ? t('academy:join.successTitlePending') : t('academy:join.successTitleValidated'),
        pending
          ? t('academy:join.successMessagePending', { academyName: outcome.academyName || "l'académie" })
          : t('academy:join.successMessageValidated'),
        [{ text: t('common:buttons.ok'), onPress: () => navigate('/', { replace: true }) }],
      );
    } catch (failure) {
      const shown = describeJoinFailure(failure);
      if (shown.kind === 'inline') setError(shown.message);
      else if (shown.kind === 'alert') presentAlert(t('academy:join.errorTitle'), shown.message, [{ text: t('common:buttons.ok') }]);
    } finally {
      setBusy(false);
    }
  };

  return (
    <form
      className="join-screen"
      data-testid="join-academy"
      onSubmit={(event) => {
        event.preventDefault();
        void submit();
      }}
    >
      <div className="tr-header" style={{ display: 'flex', justifyContent: 'space-between' }}>
        <h1 className="join-screen__title">{t('academy:join.title')}</h1>
        <IconButton icon="close" label={t('academy:join.cancelButton')} onClick={close} disabled={busy} />
      </div>
      <p className="join-screen__text">{t('academy:join.description')}</p>
      <p className="join-screen__info">
        <Icon name="information-circle-outline" size={20} />
        {t('academy:join.infoMessage')}
      </p>
      <TextField
        name="code"
        label={t('academy:join.codeLabel')}
        placeholder="ABC123"
        value={code}
        autoCapitalize="characters"
        autoFocus
        disabled={busy}
        error={error}
        onChange={(event) => {
          setCode(event.target.value.toUpperCase());
          setError(null);
        }}
      />
      <div className="join-screen__actions">
        <Button variant="outline" onClick={close} disabled={busy}>
          {t('academy:join.cancelButton')}
        </Button>
        <Button type="submit" loading={busy} data-testid="join-submit">
          {t('academy:join.submitButton')}
        </Button>
      </div>
    </form>
  );
}
