import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';
import { Button } from '@/core/ui/Button';
import { Icon } from '@/core/ui/Icon';
import './shell.css';

export function NotFoundScreen() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  return (
    <div className="status-screen" data-testid="not-found">
      <div className="status-screen__badge">
        <Icon name="help-circle-outline" size={64} />
      </div>
      <h1 className="status-screen__title">{t('common:notFoundScreen.title')}</h1>
      <p className="status-screen__text">{t('common:notFoundScreen.description')}</p>
      <Button size="large" onClick={() => navigate('/', { replace: true })}>
        {t('common:notFoundScreen.backHome')}
      </Button>
    </div>
  );
}
