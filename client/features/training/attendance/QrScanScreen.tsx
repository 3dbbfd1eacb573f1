import { useTranslation } from 'react-i18next';
import { Button, IconButton } from '@/core/ui/Button';
import { Icon } from '@/core/ui/Icon';
import { useCloseModal } from '@/core/ui/ModalRoute';
import { useEscapeKey } from '@/core/ui/useEscapeKey';
import './attendance.css';

const key = (name: string) => `classes:qrAttendance.scan.${name}`;

/** The desktop has no camera scanner: students check in through the code's link instead. */
export function QrScanScreen() {
  const { t } = useTranslation();
  const close = useCloseModal();
  useEscapeKey(close);
  return (
    <div className="at-screen" data-testid="qr-scan">
      <header className="at-header">
        <IconButton icon="arrow-back" label={t('common:buttons.back')} onClick={close} />
        <h1>{t(key('title'))}</h1>
      </header>
      <div className="at-centered">
        <Icon name="qr-code-outline" size={64} />
        <p>{t(key('webUnavailable'))}</p>
        <p className="at-muted">{t(key('webUseMobile'))}</p>
        <Button variant="outline" onClick={close} autoFocus data-testid="qr-scan-back">
          {t('common:buttons.back')}
        </Button>
      </div>
    </div>
  );
}
