import { useTranslation } from 'react-i18next';
import { Button } from '@/core/ui/Button';
import { Icon } from '@/core/ui/Icon';

interface PageMessageProps {
  title: string;
  message: string;
  onBack: () => void;
  testId: string;
}

/** A class that cannot be shown: what went wrong and the way back. */
export function PageMessage({ title, message, onBack, testId }: PageMessageProps) {
  const { t } = useTranslation();
  return (
    <div className="cp-centered" data-testid={testId}>
      <Icon name="alert-circle-outline" size={48} color="var(--color-error)" />
      <h2>{title}</h2>
      <p className="tr-muted">{message}</p>
      <Button variant="outline" onClick={onBack} autoFocus>
        {t('common:buttons.back')}
      </Button>
    </div>
  );
}
