import { useTranslation } from 'react-i18next';
import { SUPPORT_EMAIL } from '@/core/config/appConfig';
import { bugReportMailto } from '@/core/shell/bugReportMail';
import './ErrorScreen.css';

interface ErrorScreenProps {
  error?: Error | null;
  onRetry?: () => void;
  onHome: () => void;
}

/** Shown after a render error; its palette follows the system scheme, not the theme. */
export function ErrorScreen({ error, onRetry, onHome }: ErrorScreenProps) {
  const { t } = useTranslation();
  return (
    <div className="error-screen" role="alert">
      <div className="error-screen__body">
        <h1 className="error-screen__title">{t('common:errorBoundary.title')}</h1>
        <p className="error-screen__description">{t('common:errorBoundary.description')}</p>
        <p className="error-screen__contact">
          {t('common:errorScreen.contactPrompt')}{' '}
          <a className="error-screen__link" href={bugReportMailto(SUPPORT_EMAIL, error?.message)}>
            {SUPPORT_EMAIL}
          </a>
        </p>
        <div className="error-screen__buttons">
          {onRetry && (
            <button type="button" className="error-screen__button error-screen__button--primary" onClick={onRetry}>
              {t('common:buttons.retry')}
            </button>
          )}
          <button type="button" className="error-screen__button error-screen__button--outline" onClick={onHome}>
            {t('common:errorScreen.homeButton')}
          </button>
        </div>
      </div>
    </div>
  );
}
