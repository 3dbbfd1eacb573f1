import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import QRCode from 'qrcode';
import { Button, IconButton } from '@/core/ui/Button';
import { copyWithToast } from '@/core/ui/clipboard';
import { Icon } from '@/core/ui/Icon';
import { useCloseModal } from '@/core/ui/ModalRoute';
import { Spinner } from '@/core/ui/Spinner';
import { showToast } from '@/core/ui/toastStore';
import { useEscapeKey } from '@/core/ui/useEscapeKey';
import { AUTHENTICATOR_CODE_LENGTH, type MfaEnrolment } from '@/features/accounts/api/authApi';
import { confirmMfaSetup, startMfaSetup } from '@/features/accounts/api/mfaHooks';
import { mfaFailureText } from '@/features/accounts/auth/authOperations';
import { CodeInput } from '@/features/accounts/components/CodeInput';
import { useAutoSubmit } from '@/features/accounts/components/useAutoSubmit';
import './mfaScreens.css';

type SetupState =
  | { step: 'loading' }
  | { step: 'failed'; message: string }
  | { step: 'scan' | 'verify' | 'backup'; enrolment: MfaEnrolment };

const QR_SIZE = 200;

function QrCode({ value, label }: { value: string; label: string }) {
  const [source, setSource] = useState<string | null>(null);
  useEffect(() => {
    let current = true;
    QRCode.toDataURL(value, { width: QR_SIZE, margin: 1 }).then(
      (url) => current && setSource(url),
      () => current && setSource(null),
    );
    return () => {
      current = false;
    };
  }, [value]);
  return (
    <div className="mfa-qr" style={{ width: QR_SIZE, height: QR_SIZE }}>
      {source ? <img src={source} width={QR_SIZE} height={QR_SIZE} alt={label} data-testid="mfa-qr" /> : <Spinner />}
    </div>
  );
}

export function MfaSetupScreen() {
  const { t } = useTranslation();
  const close = useCloseModal();
  const [state, setState] = useState<SetupState>({ step: 'loading' });
  const [code, setCode] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [verifying, setVerifying] = useState(false);
  const [saved, setSaved] = useState(false);
  const started = useRef(false);
  const running = useRef(false);

  useEscapeKey(close);

  useEffect(() => {
    // Each setup call issues a new secret: ask once per opening.
    if (started.current) return;
    started.current = true;
    startMfaSetup().then(
      (enrolment) => setState({ step: 'scan', enrolment }),
      (failure: unknown) => setState({ step: 'failed', message: mfaFailureText(failure, t('auth:mfaSetup.setupFailed')) }),
    );
  }, [t]);

  const verify = async () => {
    if (state.step !== 'verify' || running.current || code.length !== AUTHENTICATOR_CODE_LENGTH) return;
    running.current = true;
    setVerifying(true);
    setError(null);
    try {
      await confirmMfaSetup(code);
      setState({ step: 'backup', enrolment: state.enrolment });
    } catch (failure) {
      setError(mfaFailureText(failure, t('auth:mfaSetup.invalidCode')));
      setCode('');
    } finally {
      running.current = false;
      setVerifying(false);
    }
  };

  useAutoSubmit(state.step === 'verify' ? code : '', AUTHENTICATOR_CODE_LENGTH, verifying, () => void verify(), 0);

  const finish = () => {
    showToast({ type: 'success', title: t('auth:mfaSetup.enabledTitle'), message: t('auth:mfaSetup.enabledMessage'), visibilityTime: 3000 });
    close();
  };

  let body;
  if (state.step === 'loading') {
    body = (
      <div className="mfa-centre" role="status">
        <Spinner size={32} />
        <p className="mfa-text">{t('auth:mfaSetup.loading')}</p>
      </div>
    );
  } else if (state.step === 'failed') {
    body = (
      <div className="mfa-centre">
        <Icon name="alert-circle-outline" size={48} color="var(--color-error)" />
        <p className="mfa-error" role="alert">
          {state.message}
        </p>
        <Button variant="outline" onClick={close}>
          {t('auth:mfaSetup.close')}
        </Button>
      </div>
    );
  } else if (state.step === 'scan') {
    const { enrolment } = state;
    body = (
      <>
        <section className="mfa-step">
          <h2 className="mfa-step__title">{t('auth:mfaSetup.step1Title')}</h2>
          <p className="mfa-text">{t('auth:mfaSetup.step1Description')}</p>
        </section>
        <section className="mfa-step">
          <h2 className="mfa-step__title">{t('auth:mfaSetup.step2Title')}</h2>
          <p className="mfa-text">{t('auth:mfaSetup.step2Description')}</p>
          <QrCode value={enrolment.qr_code_url} label={t('auth:mfaSetup.qrLabel')} />
          <div className="mfa-box">
            <p className="mfa-box__title">{t('auth:mfaSetup.onMobile')}</p>
            <p className="mfa-text">{t('auth:mfaSetup.onMobileDescription')}</p>
            <div className="mfa-secret">
              <code className="mfa-secret__value" data-testid="mfa-secret">
                {enrolment.secret}
              </code>
              <IconButton
                icon="copy-outline"
                label={t('auth:mfaSetup.copySecret')}
                onClick={() => void copyWithToast(enrolment.secret, t('auth:mfaSetup.secretCopied'), 1500)}
              />
            </div>
          </div>
        </section>
        <Button size="large" fullWidth onClick={() => setState({ step: 'verify', enrolment })}>
          {t('auth:mfaSetup.continue')}
        </Button>
      </>
    );
  } else if (state.step === 'verify') {
    const { enrolment } = state;
    body = (
      <>
        <section className="mfa-step">
          <h2 className="mfa-step__title">{t('auth:mfaSetup.step3Title')}</h2>
          <p className="mfa-text">{t('auth:mfaSetup.step3Description')}</p>
        </section>
        {error && (
          <p className="mfa-error" role="alert" data-testid="mfa-error">
            {error}
          </p>
        )}
        <CodeInput length={AUTHENTICATOR_CODE_LENGTH} value={code} onChange={setCode} hasError={Boolean(error)} disabled={verifying} autoFocus />
        <div className="mfa-actions">
          <Button
            variant="outline"
            onClick={() => {
              setCode('');
              setError(null);
              setState({ step: 'scan', enrolment });
            }}
            disabled={verifying}
          >
            {t('auth:mfaSetup.back')}
          </Button>
          <Button onClick={() => void verify()} loading={verifying} disabled={code.length !== AUTHENTICATOR_CODE_LENGTH}>
            {t('auth:mfaSetup.verify')}
          </Button>
        </div>
      </>
    );
  } else {
    const codes = state.enrolment.backup_codes;
    body = (
      <>
        <div className="mfa-centre">
          <Icon name="checkmark-circle" size={56} color="var(--color-success)" />
          <h2 className="mfa-step__title">{t('auth:mfaSetup.successTitle')}</h2>
          <p className="mfa-text">{t('auth:mfaSetup.successDescription')}</p>
        </div>
        <ul className="mfa-codes" data-testid="mfa-backup-codes">
          {codes.map((backupCode) => (
            <li key={backupCode}>
              <button
                type="button"
                className="mfa-codes__code"
                onClick={() => void copyWithToast(backupCode, t('auth:mfaSetup.codeCopied'), 1500)}
              >
                {backupCode}
              </button>
            </li>
          ))}
        </ul>
        <Button
          variant="outline"
          icon="copy-outline"
          onClick={() =>
            void copyWithToast(codes.join('\n'), t('auth:mfaSetup.codesCopiedTitle'), 2000, t('auth:mfaSetup.codesCopiedMessage'))
          }
        >
          {t('auth:mfaSetup.copyAll')}
        </Button>
        <p className="mfa-warning">
          <Icon name="warning-outline" size={20} />
          <span>{t('auth:mfaSetup.warning')}</span>
        </p>
        <label className="mfa-check">
          <input type="checkbox" checked={saved} onChange={(event) => setSaved(event.target.checked)} />
          <span>{t('auth:mfaSetup.savedCheckbox')}</span>
        </label>
        <Button size="large" fullWidth disabled={!saved} onClick={finish}>
          {t('auth:mfaSetup.done')}
        </Button>
      </>
    );
  }

  return (
    <div className="mfa-screen" data-step={state.step}>
      <header className="mfa-header">
        <h1 className="mfa-header__title">{t('auth:mfaSetup.title')}</h1>
        <IconButton icon="close" label={t('auth:mfaSetup.close')} onClick={close} />
      </header>
      <div className="mfa-body">{body}</div>
    </div>
  );
}
