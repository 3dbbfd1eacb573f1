import { useTranslation } from 'react-i18next';
import { useNavigate, useSearchParams } from 'react-router';
import { useActiveAcademyId } from '@/core/stores/profileSelectors';
import { IconButton } from '@/core/ui/Button';
import { Icon } from '@/core/ui/Icon';
import { useCloseModal } from '@/core/ui/ModalRoute';
import { Spinner } from '@/core/ui/Spinner';
import { useEscapeKey } from '@/core/ui/useEscapeKey';
import { usePathProgress } from '@/features/training/api/pathHooks';
import type { CriterionProgress } from '@/features/training/api/types';
import { ProgressBar } from '@/features/training/components/BeltDot';
import { UserAvatar } from '@/features/training/components/UserAvatar';
import { formatShortDate } from '@/features/training/graduationRules';
import { criterionPercent, isQualified } from '@/features/training/paths/pathFigures';
import { CRITERION_LABEL_KEYS } from '@/features/training/screens/GraduationPathFormScreen';
import '@/features/training/components/training.css';

export function StudentProgressScreen() {
  const { t } = useTranslation();
  const close = useCloseModal();
  const navigate = useNavigate();
  const [params] = useSearchParams();
  const academyId = useActiveAcademyId();
  const pathId = Number(params.get('pathId'));
  const userId = Number(params.get('userId'));
  const progress = usePathProgress(academyId, pathId, userId);
  useEscapeKey(close);
  const member = progress.data?.user;
  const firstName = params.get('firstName') ?? member?.firstName ?? '';
  const lastName = params.get('lastName') ?? member?.lastName ?? '';
  const photo = params.get('photo') ?? member?.profilePictureUrl;
  const belt = params.get('belt') ?? member?.beltColor;
  const items = progress.data?.items ?? [];

  return (
    <div className="tr-screen" data-testid="student-progress">
      <header className="tr-header">
        <h1>{t('owner:graduationPaths.progress')}</h1>
        <IconButton icon="close" label={t('common:buttons.close')} onClick={close} />
      </header>
      <button type="button" className="tr-card tr-list-button tr-row" onClick={() => navigate(`/profile/${userId}`)}>
        <UserAvatar size="small" pictureUrl={photo} beltColor={belt} />
        <strong>
          {firstName} {lastName}
        </strong>
      </button>
      {progress.isLoading ? (
        <Spinner size={28} />
      ) : progress.isError ? (
        <p className="tr-error">{t('owner:graduationPaths.errors.loadFailed')}</p>
      ) : (
        <>
          {isQualified(items) && (
            <div className="tr-banner tr-row" data-testid="qualified-banner">
              <Icon name="trophy-outline" size={20} />
              {t('owner:graduationPaths.qualified')}
            </div>
          )}
          {items.map((item, index) => (
            <CriterionRow key={index} item={item} />
          ))}
          {progress.data?.joinedAt && (
            <p className="tr-muted">
              {t('profile:userProfile.academy.memberOfAcademySince', { date: formatShortDate(progress.data.joinedAt) })}
            </p>
          )}
        </>
      )}
    </div>
  );
}

function CriterionRow({ item }: { item: CriterionProgress }) {
  const { t } = useTranslation();
  const percent = criterionPercent(item);
  const text =
    item.type === 'time_since_last_belt'
      ? t('owner:graduationPaths.monthsProgress', { current: item.months ?? item.value, required: item.minMonths ?? item.threshold })
      : `${item.value} / ${item.threshold}`;
  return (
    <div className="tr-card" data-testid={`progress-${item.type}`}>
      <div className="tr-row" style={{ justifyContent: 'space-between' }}>
        <span>{t(CRITERION_LABEL_KEYS[item.type])}</span>
        <strong>{text}</strong>
      </div>
      <ProgressBar percent={percent} complete={percent >= 100} />
    </div>
  );
}
