import { useQuery } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';
import { useActiveAcademyId, useUserId } from '@/core/stores/profileSelectors';
import { Button, IconButton } from '@/core/ui/Button';
import { useCloseModal } from '@/core/ui/ModalRoute';
import { useEscapeKey } from '@/core/ui/useEscapeKey';
import { ownerClassesQuery } from '@/features/training/classes/api/classQueries';
import { useAcademyZone } from '@/features/training/classes/owner/academyZone';
import { fullName, professorOf, studentsOf } from '@/features/training/classes/page/classPageData';
import { frenchDate, timeRange } from '@/features/training/classes/page/classPageTexts';
import { groupCoursesByDay, isToday } from '@/features/training/classes/page/courses/coursesByDay';
import '@/features/training/components/training.css';
import '@/features/training/classes/page/page.css';

/** `/courses`: the academy's classes by day, each opening its simple page. */
export function CoursesScreen() {
  const { t, i18n } = useTranslation();
  const navigate = useNavigate();
  const close = useCloseModal();
  const academyId = useActiveAcademyId();
  const userId = useUserId();
  const zone = useAcademyZone();
  const classes = useQuery(ownerClassesQuery(academyId));
  useEscapeKey(close);
  const now = Date.now();
  const days = groupCoursesByDay(classes.data ?? [], zone);

  let body;
  if (classes.isPending && academyId !== null) {
    body = <div className="tr-skeleton" aria-hidden="true" />;
  } else if (classes.isError) {
    body = (
      <div className="cp-centered" data-testid="courses-error">
        <h2>{t('classes:coursesPage.error.title')}</h2>
        <p className="tr-muted">{t('classes:coursesPage.error.message')}</p>
        <Button variant="outline" onClick={() => void classes.refetch()}>
          {t('common:buttons.retry')}
        </Button>
      </div>
    );
  } else if (days.length === 0) {
    body = (
      <div className="cp-centered" data-testid="courses-empty">
        <h2>{t('classes:coursesPage.empty.title')}</h2>
        <p className="tr-muted">{t('classes:coursesPage.empty.message')}</p>
      </div>
    );
  } else {
    body = days.map((day) => (
      <section key={day.day} className="cp-day" data-testid="courses-day">
        <h2>{isToday(day.instant, zone, now) ? t('classes:coursesPage.today') : frenchDate(day.instant, zone, false)}</h2>
        <ul className="cp-sheet-list">
          {day.classes.map(({ record, start, end }) => {
            const students = studentsOf(record);
            const professor = professorOf(record);
            return (
              <li key={record.id}>
                <button type="button" className="cp-course" onClick={() => navigate(`/courses/${record.id}`)} data-testid="courses-item">
                  <strong>{record.title || t('classes:courseData.defaultTitle')}</strong>
                  <span className="tr-muted">{end === undefined ? timeRange(start, start, zone, i18n.language).split(' – ')[0] : timeRange(start, end, zone, i18n.language)}</span>
                  {professor && <span>{fullName(professor)}</span>}
                  <span className="cp-line">
                    <span>{t('classes:participants.count', { count: students.length || Number(record.participants_count ?? 0) })}</span>
                    {userId !== undefined && students.some((student) => student.id === userId) && (
                      <span className="cp-pill cp-pill--present">{t('classes:coursesPage.enrolledBadge')}</span>
                    )}
                  </span>
                </button>
              </li>
            );
          })}
        </ul>
      </section>
    ));
  }

  return (
    <div className="cp-page" data-testid="courses-page">
      <header className="cp-header">
        <IconButton icon="arrow-back" label={t('common:buttons.back')} onClick={close} />
        <h1>{t('classes:coursesPage.title')}</h1>
      </header>
      {body}
    </div>
  );
}
