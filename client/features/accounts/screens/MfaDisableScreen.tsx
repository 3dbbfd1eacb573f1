import { useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, IconButton } from '@/core/ui/Button';
import { Icon } from '@/core/ui/Icon';
import { useCloseModal } from '@/core/ui/ModalRoute';
import { showToast } from '@/core/ui/toastStore';
import { useEscapeKey } from '@/core/ui/useEscapeKey';
import { AUTHENTICATOR_CODE_LENGTH, BACKUP_CODE_LENGTH } from '@/features/accounts/api/authApi';
import { disableMfa } from '@/features/accounts/api/mfaHooks';
import { mfaFailureText } from '@/features/accounts/auth/authOperations';
import { CodeInput } from '@/features/accounts/components/CodeInput';
import { useAutoSubmit } from '@/features/accounts/components/useAutoSubmit';
import './mfaScreens.css';

const AUTO_SUBMIT_DELAY_MS = 100;

export function MfaDisableScreen() {
  const { t } = useTranslation();
  const close = useCloseModal();
  const [backupMode, setBackupMode] = useState(false);
  const [code, setCode] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const running = useRef(false);
  const length = backupMode ? BACKUP_CODE_LENGTH : AUTHENTICATOR_CODE_LENGTH;

  useEscapeKey(close);

  const submit = async () => {
    if (running.current || code.length !== length) return;
    running.current = true;
    setBusy(true);
    setError(null);
    try {
      await disableMfa(code);
      showToast({ type: 'success', title: t('auth:mfaDisable.disabledTitle'), message: t('auth:mfaDisable.disabledMessage'), visibilityTime: 3000 });
      close();
    } catch (failure) {
      setError(mfaFailureText(failure, t('auth:mfaDisable.invalidCode')));
      setCode('');
      running.current = false;
      setBusy(false);
    }
  };

  useAutoSubmit(code, length, busy, () => void submit(), AUTO_SUBMIT_DELAY_MS);

  return (
    <div className="mfa-screen">
      <header className="mfa-header">
        <h1 className="mfa-header__title">{t('auth:mfaDisable.title')}</h1>
        <IconButton icon="close" label={t('auth:mfaDisable.cancel')} onClick={close} />
      </header>
      <div className="mfa-body">
        <div className="mfa-warning mfa-warning--box" role="note">
          <p className="mfa-warning__title">
            <Icon name="warning-outline" size={20} /> {t('profile:mfaDisable.warning.title')}
          </p>
          <p className="mfa-warning__message">{t('profile:mfaDisable.warning.message')}</p>
        </div>
        <p className="mfa-text">{backupMode ? t('auth:mfaDisable.instructionBackup') : t('auth:mfaDisable.instruction')}</p>
        {error && (
          <p className="mfa-error" role="alert" data-testid="mfa-error">
            {error}
          </p>
        )}
        <CodeInput key={length} length={length} value={code} onChange={setCode} hasError={Boolean(error)} disabled={busy} autoFocus />
        <button
          type="button"
          className="mfa-link"
          disabled={busy}
          onClick={() => {
            setBackupMode((value) => !value);
            setCode('');
            setError(null);
          }}
        >
          {backupMode ? t('auth:mfaDisable.useAuthenticator') : t('auth:mfaDisable.useBackupCode')}
        </button>
        <div className="mfa-actions">
          <Button variant="outline" onClick={close} disabled={busy}>
            {t('auth:mfaDisable.cancel')}
          </Button>
          <Button variant="destructive" onClick={() => void submit()} loading={busy} disabled={code.length !== length}>
            {t('auth:mfaDisable.disable')}
          </Button>
        </div>
      </div>
    </div>
  );
}
