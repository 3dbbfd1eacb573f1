import { useRef, useState, type FormEvent, type KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { Link } from 'react-router';
import { APP_VERSION } from '@/core/config/appConfig';
import { Button } from '@/core/ui/Button';
import { TextField } from '@/core/ui/TextField';
import { useAuth } from '@/core/auth/authContext';
import { SplitSignInLayout } from '@/features/accounts/components/SplitSignInLayout';
import { isValidEmail } from '@/features/accounts/validation';
import './signInScreens.css';

interface FieldErrors {
  email?: string;
  password?: string;
}

export function LoginScreen() {
  const { t } = useTranslation();
  const { login, isLoading } = useAuth();
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [fieldErrors, setFieldErrors] = useState<FieldErrors>({});
  const passwordRef = useRef<HTMLInputElement>(null);

  const typedEmail = email.trim();
  const forgotPasswordPath = typedEmail ? `/forgot-password?email=${encodeURIComponent(typedEmail)}` : '/forgot-password';

  const submit = async (event?: FormEvent) => {
    event?.preventDefault();
    if (isLoading) return;
    setError(null);
    const errors: FieldErrors = {};
    if (!isValidEmail(typedEmail)) errors.email = t('validation:email.invalid');
    if (password.length < 1) errors.password = t('validation:password.required');
    setFieldErrors(errors);
    if (errors.email || errors.password) return;
    try {
      // A second factor opens its screen; otherwise the page reloads home.
      await login(typedEmail, password);
    } catch (failure) {
      const message = failure instanceof Error ? failure.message : '';
      setError(message || t('common:errors.generic'));
    }
  };

  const moveToPassword = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== 'Enter') return;
    event.preventDefault();
    passwordRef.current?.focus();
  };

  return (
    <SplitSignInLayout maxContentWidth={480}>
      <form className="signin-form" onSubmit={submit} noValidate aria-label={t('auth:login.title')}>
        <h1 className="signin-form__title">{t('auth:login.title')}</h1>
        {error && (
          <p className="signin-form__error" role="alert" data-testid="login-error">
            {error}
          </p>
        )}
        <TextField
          name="email"
          label={t('auth:login.emailLabel')}
          placeholder={t('auth:login.emailPlaceholder')}
          type="email"
          inputMode="email"
          autoCapitalize="none"
          autoCorrect="off"
          spellCheck={false}
          autoComplete="email"
          value={email}
          onChange={(event) => setEmail(event.target.value)}
          onKeyDown={moveToPassword}
          error={fieldErrors.email}
        />
        <TextField
          ref={passwordRef}
          name="password"
          label={t('auth:login.passwordLabel')}
          placeholder={t('auth:login.passwordPlaceholder')}
          autoComplete="current-password"
          revealLabels={{ show: t('auth:login.showPassword'), hide: t('auth:login.hidePassword') }}
          value={password}
          onChange={(event) => setPassword(event.target.value)}
          error={fieldErrors.password}
        />
        <Link className="signin-form__link signin-form__link--end" to={forgotPasswordPath}>
          {t('auth:login.forgotPassword')}
        </Link>
        <Button type="submit" size="large" fullWidth loading={isLoading}>
          {t('auth:login.submit')}
        </Button>
        <p className="signin-form__footer">
          {t('auth:login.noAccount')}{' '}
          <Link className="signin-form__link" to="/onboarding-signup">
            {t('auth:login.createAccount')}
          </Link>
        </p>
        <p className="signin-form__version">{t('auth:login.versionLabel', { version: APP_VERSION })}</p>
      </form>
    </SplitSignInLayout>
  );
}
