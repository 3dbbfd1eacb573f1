import { useState } from 'react';
import { useMutation } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';
import { useDesignStore, type ClassItemDesign } from '@/core/stores/designStore';
import { useUserId } from '@/core/stores/profileSelectors';
import { Button } from '@/core/ui/Button';
import { Icon } from '@/core/ui/Icon';
import { joinClassMutation, materialiseMutation } from '@/features/training/classes/api/classMutations';
import { openerKey, rememberOpener } from '@/features/training/classes/page/pageOpener';
import type { ScheduleItem } from '@/features/training/classes/recurrence/types';
import { useMemberSummaries } from '@/features/training/classes/owner/memberNames';
import { UserAvatar } from '@/features/training/components/UserAvatar';
import { needsSubscription } from '@/features/training/schedule/subscriptionFilter';
import { classItemView, clockText, type ClassItemView } from './classItemView';
import { courseModalPath } from './courseModalPath';
import { enrollmentStatus, type EnrollmentStatus } from './enrollmentStatus';
import { joinFromList } from './joinFromList';
import './classList.css';

export interface ClassItemProps {
  item: ScheduleItem;
  /** The academy's zone: times read the same on every device. */
  zone: string;
  /** The academy an occurrence is stored in when joined. */
  academyId: number;
  /**
   * The rules the viewer's running subscriptions include, once they are known:
   * a subscription-only class outside them shows a lock on its button.
   */
  subscribedRuleIds?: ReadonlySet<number>;
  /** Defaults to the stored preference. */
  design?: ClassItemDesign;
  now?: number;
  /** Told just before the row opens the class page. */
  onOpen?: () => void;
}

const MAX_AVATARS = 3;

interface ActionProps {
  status: EnrollmentStatus;
  /** How the viewer took part, for an ended class. */
  relation: EnrollmentStatus;
  needRating: boolean;
  locked: boolean;
  busy: boolean;
  onEnroll: () => void;
}

function Action({ status, relation, needRating, locked, busy, onEnroll }: ActionProps) {
  const { t } = useTranslation();
  if (status === 'can_enroll') {
    return (
      <Button size="small" className="class-item__enroll" icon={locked ? 'lock-closed' : undefined} loading={busy} onClick={onEnroll} data-testid="class-item-enroll">
        {t('classes:classItem.action.enroll')}
      </Button>
    );
  }
  const badge =
    relation === 'enrolled_as_student' || relation === 'enrolled_attended'
      ? 'enrolled'
      : relation === 'enrolled_as_professor'
        ? 'professor'
        : relation === 'enrolled_as_assistant'
          ? 'assistant'
          : null;
  if (badge === null) return null;
  const key = needRating ? 'toRate' : badge;
  return (
    <span className={`class-item__badge class-item__badge--${key}`} data-testid="class-item-badge" data-badge={key}>
      {t(`classes:classItem.badges.${key}`)}
    </span>
  );
}

function Pill({ view }: { view: ClassItemView }) {
  const { t } = useTranslation();
  if (!view.pill) return null;
  if (view.pill.kind === 'sport') return <span className="class-item__pill">{view.pill.name}</span>;
  return <span className={`class-item__pill class-item__pill--${view.pill.kind}`}>{t(`classes:classItem.status.${view.pill.kind}`)}</span>;
}

function Counts({ view }: { view: ClassItemView }) {
  const { t } = useTranslation();
  return (
    <span className="class-item__counts">
      <span className="class-item__count" aria-label={t('classes:classItem.labels.enrolled')}>
        <Icon name="people-outline" size={16} />
        {view.capacity !== null ? `${view.enrolled}/${view.capacity}` : view.enrolled}
      </span>
      {view.full && <span className="class-item__pill class-item__pill--full" data-testid="class-item-full">{t('classes:classItem.status.full')}</span>}
      {view.materials > 0 && (
        <span className="class-item__count" aria-label={t('classes:classItem.labels.materials')}>
          <Icon name="document-text-outline" size={16} />
          {view.materials}
        </span>
      )}
      {view.videos > 0 && (
        <span className="class-item__count" aria-label={t('classes:classItem.labels.videos')}>
          <Icon name="videocam-outline" size={16} />
          {view.videos}
        </span>
      )}
    </span>
  );
}

/** A class or occurrence of the schedule: its times, people and counts, and the viewer's join button or badge. */
export function ClassItem({ item, zone, academyId, subscribedRuleIds, design, now = Date.now(), onOpen }: ClassItemProps) {
  const { t, i18n } = useTranslation();
  const navigate = useNavigate();
  const viewerId = useUserId();
  const storedDesign = useDesignStore((state) => state.classItemDesign);
  const shownDesign = design ?? storedDesign;
  const materialise = useMutation(materialiseMutation());
  const join = useMutation(joinClassMutation());
  const [joining, setJoining] = useState(false);
  // Records may name their professor by id only: the academy's member list (shared, cached) gives the name.
  const members = useMemberSummaries(academyId).data;

  const view = classItemView(item, zone, now);
  const status = enrollmentStatus(item, { viewerId, zone, now, where: 'list' });
  // An ended class offers nothing, but still says how the viewer took part (and asks for a rating).
  const relation = status === 'past' ? enrollmentStatus(item, { viewerId, zone, now: view.start, where: 'list' }) : status;
  const locked = subscribedRuleIds !== undefined && needsSubscription(item) && (view.ruleId === null || !subscribedRuleIds.has(view.ruleId));
  const needRating = (item as { need_rating?: unknown }).need_rating === true;
  const title = view.title ?? t('classes:classItem.fallbackTitle', { id: view.fallbackId ?? t('classes:classItem.newFallback') });
  const times = `${clockText(view.start, zone, i18n.language)} – ${clockText(view.end, zone, i18n.language)}`;
  const memberName = view.professorId !== null ? members?.get(view.professorId)?.name : undefined;
  const professor = view.professorNames ?? (memberName || t('classes:display.noProfessor'));

  const enroll = async () => {
    setJoining(true);
    try {
      await joinFromList(item, viewerId, academyId, {
        materialise: (variables) => materialise.mutateAsync(variables),
        join: (variables) => join.mutateAsync(variables),
        openProducts: () => void navigate('/products'),
      });
    } finally {
      setJoining(false);
    }
  };

  const open = () => {
    onOpen?.();
    rememberOpener(openerKey(item));
    void navigate(courseModalPath(item, academyId));
  };
  const action = <Action status={status} relation={relation} needRating={needRating} locked={locked} busy={joining} onEnroll={() => void enroll()} />;

  if (shownDesign === 'compact') {
    return (
      <article className="class-item class-item--compact" data-status={status} aria-label={title} data-testid="class-item">
        <button type="button" className="class-item__open" onClick={open} data-opener={openerKey(item)}>
          <span className="class-item__times class-item__times--column">
            <span>{clockText(view.start, zone, i18n.language)}</span>
            <span className="class-item__muted">{clockText(view.end, zone, i18n.language)}</span>
          </span>
          <span className="class-item__body">
            <span className="class-item__title">{title}</span>
            <span className="class-item__line class-item__muted">
              <Pill view={view} />
              <span className="class-item__professor-name">{professor}</span>
              <Counts view={view} />
            </span>
          </span>
        </button>
        <span className="class-item__action">{action}</span>
      </article>
    );
  }

  const shownAssistants = view.assistants.slice(0, MAX_AVATARS);
  return (
    <article className="class-item class-item--classic" data-status={status} aria-label={title} data-testid="class-item">
      <button type="button" className="class-item__open" onClick={open} data-opener={openerKey(item)}>
        <span className="class-item__line">
          <span className="class-item__times">{times}</span>
          <Pill view={view} />
        </span>
        <span className="class-item__title">{title}</span>
        <span className="class-item__line">
          <UserAvatar size={32} pictureUrl={view.professor?.profilePictureUrl} beltColor={view.professor?.beltColor} />
          <span className="class-item__professor-name">{professor}</span>
        </span>
        {view.assistants.length > 0 && (
          <span className="class-item__line">
            <span className="class-item__avatars">
              {shownAssistants.map((assistant) => (
                <UserAvatar key={assistant.id} size={24} pictureUrl={assistant.profilePictureUrl} beltColor={assistant.beltColor} />
              ))}
            </span>
            <span className="class-item__muted">{t('classes:classItem.assistantsCount', { count: view.assistants.length })}</span>
          </span>
        )}
        <Counts view={view} />
      </button>
      <span className="class-item__action">{action}</span>
    </article>
  );
}
