import { useTranslation } from 'react-i18next';
import { Icon } from '@/core/ui/Icon';
import { getSportColor } from '@/features/training/belts/beltColors';
import { UserAvatar } from '@/features/training/components/UserAvatar';
import type { Person } from '@/features/training/classes/page/classPageData';
import { fullName } from '@/features/training/classes/page/classPageData';
import { heroDate, timeRange } from '@/features/training/classes/page/classPageTexts';
import type { ScrollTarget } from '@/features/training/classes/page/pageParams';

export interface HeroProps {
  start: number;
  end: number;
  /** Shown after the time range, for an occurrence not stored yet. */
  durationMin?: number;
  zone: string;
  canceled: boolean;
  difficulty?: string | null;
  sport?: { name?: string; slug?: string } | null;
  professor: Person | null;
  /** The professor's name when the record carries only the id. */
  professorName?: string;
  counts?: { students: number; materials: number; videos: number };
  /** Managers change the professor by pressing the avatar. */
  onChangeProfessor?: () => void;
  onScrollTo?: (target: ScrollTarget) => void;
}

export function ClassHero(props: HeroProps) {
  const { t, i18n } = useTranslation();
  const date = heroDate(props.start, props.zone, i18n.language);
  const range = timeRange(props.start, props.end, props.zone, i18n.language);
  const name = props.professor ? fullName(props.professor) : props.professorName;
  const professor = (
    <>
      <UserAvatar size={40} pictureUrl={props.professor?.pictureUrl} beltColor={props.professor?.beltColor} label={name} />
      <span data-testid="class-page-professor">{name || t('classes:courseData.noProfessor')}</span>
    </>
  );
  return (
    <section className="cp-hero" data-testid="class-page-hero">
      <div className="cp-hero__date">
        <span>{date.weekday}</span>
        <span className="cp-hero__day">{date.day}</span>
        <span>{date.month}</span>
        {props.canceled && (
          <span className="cp-pill cp-pill--canceled" data-testid="class-page-canceled">
            {t('classes:courseModal.hero.canceled')}
          </span>
        )}
      </div>
      <p className="cp-line" data-testid="class-page-time">
        <Icon name="time-outline" size={16} />
        {props.durationMin === undefined ? range : `${range} (${props.durationMin} min)`}
      </p>
      <div className="cp-hero__row">
        {props.difficulty && <span className="cp-pill">{t(`common:difficulty.${props.difficulty}`, { defaultValue: props.difficulty })}</span>}
        {props.sport?.name && (
          <span className="cp-pill" style={{ color: getSportColor(props.sport.slug), borderColor: getSportColor(props.sport.slug) }}>
            {props.sport.name}
          </span>
        )}
      </div>
      {props.onChangeProfessor ? (
        <button
          type="button"
          className="cp-professor"
          onClick={props.onChangeProfessor}
          aria-label={t('classes:courseModal.hero.changeProfessor')}
          data-testid="class-page-change-professor"
        >
          {professor}
        </button>
      ) : (
        <div className="cp-professor">{professor}</div>
      )}
      {props.counts && (
        <div className="cp-hero__row">
          <button type="button" className="cp-count" onClick={() => props.onScrollTo?.('students')} data-testid="class-page-student-count">
            <Icon name="people-outline" size={16} /> {t('classes:courseModal.hero.students', { count: props.counts.students })}
          </button>
          <button type="button" className="cp-count" onClick={() => props.onScrollTo?.('materials')}>
            <Icon name="book-outline" size={16} /> {t('classes:courseModal.hero.materials', { count: props.counts.materials })}
          </button>
          <button type="button" className="cp-count" onClick={() => props.onScrollTo?.('videos')}>
            <Icon name="logo-youtube" size={16} /> {t('classes:courseModal.hero.videos', { count: props.counts.videos })}
          </button>
        </div>
      )}
    </section>
  );
}
