import { useTranslation } from 'react-i18next';
import { Button } from '@/core/ui/Button';
import type { EnrollmentStatus } from '@/features/training/classes/page/pageStatus';

interface MainActionButtonProps {
  status: EnrollmentStatus;
  /** The enrolled students have reached the class's capacity. */
  full: boolean;
  busy: boolean;
  onJoin: () => void;
  onLeave: () => void;
}

const key = (name: string) => `classes:courseModal.actionButton.${name}`;

/** The page's main button: what the viewer can do with the class, or what they are to it. */
export function MainActionButton({ status, full, busy, onJoin, onLeave }: MainActionButtonProps) {
  const { t } = useTranslation();
  const shown = (label: string, variant: 'outline' | 'secondary' = 'secondary') => (
    <Button variant={variant} disabled data-testid="class-page-main" data-status={status}>
      {t(key(label))}
    </Button>
  );
  switch (status) {
    case 'past':
      return shown('past');
    case 'canceled':
      return shown('canceled', 'outline');
    case 'enrolled_attended':
      return shown('attended');
    case 'enrolled_as_professor':
      return shown('professor');
    case 'enrolled_as_assistant':
      return shown('assistant');
    case 'enrolled_as_student':
      return (
        <Button variant="destructive" loading={busy} onClick={onLeave} data-testid="class-page-main" data-status={status}>
          {t(key('leave'))}
        </Button>
      );
    case 'not_authenticated':
      return (
        <Button onClick={onJoin} data-testid="class-page-main" data-status={status}>
          {t(key('loginToJoin'))}
        </Button>
      );
    default:
      if (full) return shown('full');
      return (
        <Button loading={busy} onClick={onJoin} data-testid="class-page-main" data-status={status}>
          {t(key('join'))}
        </Button>
      );
  }
}
