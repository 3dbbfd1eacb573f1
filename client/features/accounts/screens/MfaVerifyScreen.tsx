import { useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Link, useSearchParams } from 'react-router';
import { Button } from '@/core/ui/Button';
import { Icon } from '@/core/ui/Icon';
import { AUTHENTICATOR_CODE_LENGTH, BACKUP_CODE_LENGTH } from '@/features/accounts/api/authApi';
import { mfaFailureText, verifyMfaLogin } from '@/features/accounts/auth/authOperations';
import { CodeInput } from '@/features/accounts/components/CodeInput';
import { SplitSignInLayout } from '@/features/accounts/components/SplitSignInLayout';
import { useAutoSubmit } from '@/features/accounts/components/useAutoSubmit';
import './signInScreens.css';

const AUTO_SUBMIT_DELAY_MS = 100;

export function MfaVerifyScreen() {
  const { t } = useTranslation();
  const [params] = useSearchParams();
  const challengeToken = params.get('challengeToken');
  const [backupMode, setBackupMode] = useState(false);
  const [code, setCode] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [verifying, setVerifying] = useState(false);
  const running = useRef(false);
  const inputRef = useRef<HTMLInputElement>(null);
  const length = backupMode ? BACKUP_CODE_LENGTH : AUTHENTICATOR_CODE_LENGTH;

  const submit = async () => {
    if (!challengeToken || running.current || code.length !== length) return;
    running.current = true;
    setVerifying(true);
    setError(null);
    try {
      await verifyMfaLogin(challengeToken, code);
      // Success reloads the page; stay busy until it does.
    } catch (failure) {
      setError(mfaFailureText(failure, t('auth:mfaVerify.errors.invalidCode')));
      setCode('');
      running.current = false;
      setVerifying(false);
      setTimeout(() => inputRef.current?.focus(), 0);
    }
  };

  useAutoSubmit(code, length, verifying, () => void submit(), AUTO_SUBMIT_DELAY_MS);

  if (!challengeToken) {
    return (
      <SplitSignInLayout maxContentWidth={480}>
        <div className="signin-form">
          <div className="signin-form__header">
            <div className="signin-form__badge signin-form__badge--error">
              <Icon name="alert-circle-outline" size={40} />
            </div>
            <p className="signin-form__error" role="alert">
              {t('auth:mfaVerify.errors.invalidSession')}
            </p>
          </div>
          <Link className="signin-form__link signin-form__link--center" to="/login">
            {t('auth:mfaVerify.backToLogin')}
          </Link>
        </div>
      </SplitSignInLayout>
    );
  }

  const toggleMode = () => {
    setBackupMode((value) => !value);
    setCode('');
    setError(null);
  };

  return (
    <SplitSignInLayout maxContentWidth={480}>
      <form
        className="signin-form"
        onSubmit={(event) => {
          event.preventDefault();
          void submit();
        }}
      >
        <div className="signin-form__header">
          <div className="signin-form__badge">
            <Icon name="shield-checkmark-outline" size={40} />
          </div>
          <h1 className="signin-form__title">{t('auth:mfaVerify.title')}</h1>
          <p className="signin-form__subtitle">{backupMode ? t('auth:mfaVerify.subtitleBackup') : t('auth:mfaVerify.subtitle')}</p>
        </div>
        <CodeInput ref={inputRef} key={length} length={length} value={code} onChange={setCode} hasError={Boolean(error)} disabled={verifying} autoFocus />
        {error && (
          <p className="signin-form__error" role="alert" data-testid="mfa-error">
            {error}
          </p>
        )}
        <Button type="submit" size="large" fullWidth loading={verifying} disabled={code.length !== length}>
          {t('auth:mfaVerify.verify')}
        </Button>
        <button type="button" className="signin-form__link signin-form__link--center" onClick={toggleMode} disabled={verifying}>
          {backupMode ? t('auth:mfaVerify.useAuthenticator') : t('auth:mfaVerify.useBackupCode')}
        </button>
        <Link className="signin-form__link signin-form__link--center" to="/login">
          {t('auth:mfaVerify.backToLogin')}
        </Link>
      </form>
    </SplitSignInLayout>
  );
}
