import { useTranslation } from 'react-i18next';
import { BottomSheet } from '@/core/ui/BottomSheet';
import { Button } from '@/core/ui/Button';
import type { ManagerAction } from '@/features/training/classes/page/managerActions';

interface ActionSheetProps {
  open: boolean;
  actions: readonly ManagerAction[];
  onClose: () => void;
  onRun: (action: ManagerAction) => void;
}

/** The "…" sheet of the class page: the actions the viewer may take on the class. */
export function ActionSheet({ open, actions, onClose, onRun }: ActionSheetProps) {
  const { t } = useTranslation();
  return (
    <BottomSheet open={open} onClose={onClose} title={t('classes:courseModal.sheets.actionsTitle')} heightRatio={0.5}>
      <ul className="cp-sheet-list" data-testid="class-page-actions">
        {actions.map((action, index) => (
          <li key={action.id}>
            <Button
              variant={action.destructive ? 'destructive' : 'outline'}
              fullWidth
              autoFocus={index === 0}
              loading={action.busy}
              aria-disabled={action.unavailable || undefined}
              className={action.unavailable ? 'cp-unavailable' : undefined}
              data-testid={`class-action-${action.id}`}
              onClick={() => onRun(action)}
            >
              {t(action.labelKey, action.labelValues)}
            </Button>
          </li>
        ))}
      </ul>
    </BottomSheet>
  );
}
