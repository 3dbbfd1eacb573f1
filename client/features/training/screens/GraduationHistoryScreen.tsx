import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate, useParams, useSearchParams } from 'react-router';
import { useUser, useUserId } from '@/core/stores/profileSelectors';
import type { UserRoleStatus } from '@/core/stores/profileTypes';
import { confirmDialog } from '@/core/ui/alertStore';
import { Button, IconButton } from '@/core/ui/Button';
import { Icon } from '@/core/ui/Icon';
import { useCloseModal } from '@/core/ui/ModalRoute';
import { Spinner } from '@/core/ui/Spinner';
import { showMutationError } from '@/core/ui/mutationError';
import { showToast } from '@/core/ui/toastStore';
import { useEscapeKey } from '@/core/ui/useEscapeKey';
import { useDeleteGraduation, useMemberGraduations } from '@/features/training/api/graduationHooks';
import { useAllCachedGrades, useGraduatableSports } from '@/features/training/api/referenceHooks';
import type { Graduation, Sport } from '@/features/training/api/types';
import { getBeltColorLabel } from '@/features/training/belts/beltColors';
import { UserAvatar } from '@/features/training/components/UserAvatar';
import { formatAwardDate, isoToDateInput } from '@/features/training/graduationRules';
import { useCanManageUserGraduations } from '@/features/training/useCanManageUserGraduations';
import '@/features/training/components/training.css';

export function GraduationHistoryScreen() {
  const { t } = useTranslation();
  const close = useCloseModal();
  const navigate = useNavigate();
  const { id } = useParams();
  const [params] = useSearchParams();
  const memberId = Number(id);
  const viewerId = useUserId();
  const viewer = useUser();
  const { sports, isLoading: sportsLoading } = useGraduatableSports();
  const grades = useAllCachedGrades();
  // Member screens pass the member's status in the active academy.
  const canManage = useCanManageUserGraduations(memberId, (params.get('memberStatus') ?? undefined) as UserRoleStatus | undefined);
  const memberPicture = memberId === viewerId ? viewer?.profilePictureUrl : params.get('photo');
  useEscapeKey(close);

  const lists = useMemberGraduations(memberId, sports);
  const loading = sportsLoading || lists.some((list) => list.isLoading);
  const sections = sports
    .map((sport, index) => ({ sport, graduations: sortNewestFirst(lists[index]?.data ?? []) }))
    .filter((section) => section.graduations.length > 0);

  const deletion = useDeleteGraduation(memberId);
  const remove = (graduationId: number) =>
    deletion.mutate(graduationId, {
      onSuccess: () => showToast({ type: 'success', title: t('profile:graduationHistory.success.deleted') }),
      onError: (error) => showMutationError(error, { title: t('profile:graduationHistory.errors.deleteFailed') }),
    });

  const openForm = (graduation?: Graduation) => {
    const query = new URLSearchParams({ userId: String(memberId) });
    if (graduation) {
      query.set('graduationId', String(graduation.id));
      query.set('sportId', String(graduation.sportId));
      query.set('beltColor', graduation.beltColor);
      query.set('dateAwarded', isoToDateInput(graduation.dateAwarded));
      if (graduation.awardedBy) query.set('awardedBy', graduation.awardedBy);
      if (graduation.notes) query.set('notes', graduation.notes);
    }
    navigate(`/graduation-form?${query.toString()}`);
  };

  const askDelete = async (graduation: Graduation) => {
    const confirmed = await confirmDialog(t('profile:graduationHistory.delete.title'), '', {
      cancelText: t('common:buttons.cancel'),
      confirmText: t('profile:graduationHistory.delete.confirm'),
      destructive: true,
    });
    if (confirmed) remove(graduation.id);
  };

  return (
    <div className="tr-screen" data-testid="graduation-history">
      <header className="tr-header">
        <h1>{t('profile:graduationHistory.pageTitle')}</h1>
        <IconButton icon="close" label={t('common:buttons.close')} onClick={close} />
      </header>
      {loading ? (
        <Spinner size={28} />
      ) : sections.length === 0 ? (
        <div className="membership-view" data-testid="graduation-history-empty">
          <Icon name="ribbon-outline" size={48} color="var(--color-primary)" />
          <h2>{t('profile:graduationHistory.emptyTitle')}</h2>
          {canManage ? (
            <>
              <p className="tr-muted">{t('profile:graduationHistory.emptyDescription')}</p>
              <Button onClick={() => openForm()} data-testid="graduation-add">
                {t('profile:graduationHistory.addFirst')}
              </Button>
            </>
          ) : (
            <p className="tr-muted">{t('profile:graduationHistory.empty')}</p>
          )}
        </div>
      ) : (
        <>
          {canManage && (
            <button type="button" className="tr-card tr-list-button tr-row" onClick={() => openForm()} data-testid="graduation-add">
              <Icon name="add-circle-outline" size={22} color="var(--color-primary)" />
              <span>{t('profile:graduationHistory.addButton')}</span>
            </button>
          )}
          {sections.map(({ sport, graduations }) => (
            <SportSection
              key={sport.id}
              sport={sport}
              graduations={graduations}
              pictureUrl={memberPicture}
              labelOf={(code) => getBeltColorLabel(code, gradesOfSport(grades, sport), t)}
              canManage={canManage}
              onEdit={openForm}
              onDelete={(graduation) => void askDelete(graduation)}
            />
          ))}
        </>
      )}
    </div>
  );
}

function gradesOfSport<T extends { sportId?: number }>(grades: T[], sport: Sport): T[] {
  // The sport's own grades first, so a code shared by two sports takes this sport's name.
  return [...grades.filter((grade) => grade.sportId === sport.id), ...grades.filter((grade) => grade.sportId !== sport.id)];
}

function sortNewestFirst(graduations: readonly Graduation[]): Graduation[] {
  return [...graduations].sort((a, b) => Date.parse(b.dateAwarded) - Date.parse(a.dateAwarded));
}

interface SportSectionProps {
  sport: Sport;
  graduations: Graduation[];
  pictureUrl: string | null | undefined;
  labelOf: (code: string) => string;
  canManage: boolean;
  onEdit: (graduation: Graduation) => void;
  onDelete: (graduation: Graduation) => void;
}

function SportSection({ sport, graduations, pictureUrl, labelOf, canManage, onEdit, onDelete }: SportSectionProps) {
  const { t } = useTranslation();
  const [expanded, setExpanded] = useState(true);
  const [menuFor, setMenuFor] = useState<number | null>(null);
  return (
    <section className="tr-card" data-testid={`graduation-section-${sport.slug}`}>
      <button type="button" className="tr-list-button tr-row" aria-expanded={expanded} onClick={() => setExpanded(!expanded)}>
        <strong style={{ flex: 1 }}>{sport.name}</strong>
        <span className="tr-muted">{graduations.length}</span>
        <Icon name={expanded ? 'chevron-up' : 'chevron-down'} size={18} />
      </button>
      {expanded &&
        graduations.map((graduation) => (
          <div key={graduation.id} className="tr-timeline-item" data-testid="graduation-item">
            <UserAvatar size={44} pictureUrl={pictureUrl} beltColor={graduation.beltColor} />
            <div style={{ flex: 1 }}>
              <div className="graduation-belt">
                <strong>{labelOf(graduation.beltColor)}</strong>
              </div>
              <div className="tr-muted">{formatAwardDate(graduation.dateAwarded)}</div>
              {graduation.awardedBy && (
                <div className="tr-muted">{t('profile:graduationHistory.awardedBy', { name: graduation.awardedBy })}</div>
              )}
              {graduation.notes && <p style={{ margin: '4px 0 0' }}>{graduation.notes}</p>}
            </div>
            {canManage && (
              <div style={{ position: 'relative' }}>
                <IconButton
                  icon="ellipsis-horizontal"
                  label={t('profile:graduationHistory.actions.edit')}
                  onClick={() => setMenuFor(menuFor === graduation.id ? null : graduation.id)}
                />
                {menuFor === graduation.id && (
                  <div className="tr-card" style={{ position: 'absolute', right: 0, zIndex: 2, minWidth: 140 }} role="menu">
                    <button type="button" role="menuitem" className="tr-list-button" onClick={() => onEdit(graduation)}>
                      {t('profile:graduationHistory.actions.edit')}
                    </button>
                    <button
                      type="button"
                      role="menuitem"
                      className="tr-list-button tr-error"
                      style={{ marginTop: 8 }}
                      onClick={() => {
                        setMenuFor(null);
                        onDelete(graduation);
                      }}
                    >
                      {t('profile:graduationHistory.actions.delete')}
                    </button>
                  </div>
                )}
              </div>
            )}
          </div>
        ))}
    </section>
  );
}
