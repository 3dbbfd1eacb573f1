import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate, useParams } from 'react-router';
import { useLayoutMode } from '@/core/layout/layoutMode';
import { useActiveAcademyId } from '@/core/stores/profileSelectors';
import { Button } from '@/core/ui/Button';
import type { PathStudentFilters } from '@/features/training/api/graduationPathsApi';
import { useDeletePath, usePath, usePathStats, usePathStudents } from '@/features/training/api/pathHooks';
import { useGrades, useSports } from '@/features/training/api/referenceHooks';
import type { PathCriterion, PathStudent } from '@/features/training/api/types';
import { ProgressBar } from '@/features/training/components/BeltDot';
import { UserAvatar } from '@/features/training/components/UserAvatar';
import { CRITERION_LABEL_KEYS } from '@/features/training/screens/GraduationPathFormScreen';
import '@/features/training/components/training.css';

type StudentTab = 'all' | 'qualified' | 'inProgress';
const FILTERS: Record<StudentTab, PathStudentFilters> = {
  all: {},
  qualified: { completed: true },
  inProgress: { completed: false },
};

export function GraduationPathDetailScreen() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { id } = useParams();
  const pathId = Number(id);
  const academyId = useActiveAcademyId();
  const narrow = useLayoutMode() === 'mobile';
  const path = usePath(academyId, pathId);
  const stats = usePathStats(academyId, pathId);
  const sports = useSports();
  const sport = sports.data?.find((candidate) => candidate.id === path.data?.sportId);
  const grades = useGrades(sport?.slug);
  const grade = grades.data?.find((candidate) => candidate.id === path.data?.gradeId);
  const [tab, setTab] = useState<StudentTab>('all');
  const students = usePathStudents(academyId, pathId, FILTERS[tab]);
  const rows = students.data?.pages.flatMap((page) => page.data) ?? [];
  const total = students.data?.pages[0]?.meta.total ?? 0;
  const listEnd = useRef<HTMLDivElement>(null);

  // Load the next page when the end of the list comes near.
  useEffect(() => {
    const sentinel = listEnd.current;
    if (!sentinel || !students.hasNextPage) return;
    const observer = new IntersectionObserver((entries) => {
      if (entries.some((entry) => entry.isIntersecting) && !students.isFetchingNextPage) void students.fetchNextPage();
    }, { rootMargin: '30%' });
    observer.observe(sentinel);
    return () => observer.disconnect();
  }, [students, rows.length]);

  const deletePath = useDeletePath();
  const remove = async () => {
    if (await deletePath(pathId)) navigate(-1);
  };

  const openStudent = (student: PathStudent) => {
    const query = new URLSearchParams({
      pathId: String(pathId),
      userId: String(student.userId),
      firstName: student.firstName,
      lastName: student.lastName,
    });
    if (student.profilePictureUrl) query.set('photo', student.profilePictureUrl);
    if (student.beltColor) query.set('belt', student.beltColor);
    navigate(`/student-progress?${query.toString()}`);
  };

  if (path.isError) return <p className="tr-screen tr-error">{t('owner:graduationPaths.errors.loadFailed')}</p>;
  const data = path.data;
  return (
    <div className="tr-screen" data-testid="path-detail">
      <header className="tr-header">
        <h1>{data?.name}</h1>
        <div className="tr-row">
          {/* On a phone the buttons show their icons only: the name stays for assistive technology. */}
          <Button
            variant="outline"
            icon="create-outline"
            aria-label={narrow ? t('owner:graduationPaths.form.titleEdit') : undefined}
            onClick={() => navigate(`/graduation-path-form?id=${pathId}`)}
          >
            {narrow ? undefined : t('owner:graduationPaths.form.titleEdit')}
          </Button>
          <Button
            variant="destructive"
            icon="trash-outline"
            aria-label={narrow ? t('owner:graduationPaths.detail.delete') : undefined}
            onClick={() => void remove()}
          >
            {narrow ? undefined : t('owner:graduationPaths.detail.delete')}
          </Button>
        </div>
      </header>
      {data && (
        <>
          <section className="tr-card">
            <strong>{data.name}</strong>
            <div className="tr-muted">
              {sport?.name} · {grade?.name}
            </div>
            <div>{data.active ? t('owner:graduationPaths.active') : t('owner:graduationPaths.inactive')}</div>
            {data.description && <p>{data.description}</p>}
          </section>
          <section className="tr-card">
            <h2 style={{ fontSize: 16 }}>{t('owner:graduationPaths.criteria')}</h2>
            {data.criteria.map((criterion, index) => (
              <div key={index} className="tr-row" style={{ justifyContent: 'space-between', padding: '4px 0' }}>
                <span>{t(CRITERION_LABEL_KEYS[criterion.type])}</span>
                <strong>{criterionValue(criterion, t)}</strong>
              </div>
            ))}
          </section>
        </>
      )}
      {stats.data && (
        <section className="tr-card" data-testid="path-stats">
          <p>
            {t('owner:graduationPaths.qualifiedStudents', {
              count: stats.data.qualifiedStudents,
              total: stats.data.totalStudents,
              percent: stats.data.percentage.toFixed(1),
            })}
          </p>
          <ProgressBar percent={stats.data.percentage} />
        </section>
      )}
      <div className="tr-tabs" role="tablist">
        {(['all', 'qualified', 'inProgress'] as const).map((name) => (
          <button
            key={name}
            type="button"
            role="tab"
            aria-selected={tab === name}
            className={`tr-tab${tab === name ? ' tr-tab--active' : ''}`}
            data-testid={`students-tab-${name}`}
            onClick={() => setTab(name)}
          >
            {name === 'all'
              ? t('owner:graduationPaths.filterAll')
              : name === 'qualified'
                ? t('owner:graduationPaths.filterQualified')
                : t('owner:graduationPaths.filterInProgress')}
            {tab === name && !students.isLoading && <span className="tr-badge">{total}</span>}
          </button>
        ))}
      </div>
      {students.isLoading ? (
        Array.from({ length: 10 }, (_, index) => <div key={index} className="tr-skeleton" aria-hidden="true" />)
      ) : rows.length === 0 ? (
        <p className="tr-muted">{t('owner:graduationPaths.detail.noStudents')}</p>
      ) : (
        <div data-testid="path-students">
          {rows.map((student) => (
            <button
              key={student.userId}
              type="button"
              className="tr-card tr-list-button tr-row"
              data-testid={`path-student-${student.userId}`}
              onClick={() => openStudent(student)}
            >
              <UserAvatar size={40} pictureUrl={student.profilePictureUrl} beltColor={student.beltColor} />
              <span style={{ flex: 1 }}>
                <strong>
                  {student.firstName} {student.lastName}
                </strong>
                <ProgressBar percent={student.globalPercent} complete={student.completed} />
              </span>
              <span>{Math.round(student.globalPercent)}%</span>
            </button>
          ))}
          <div ref={listEnd} />
        </div>
      )}
    </div>
  );
}

function criterionValue(criterion: PathCriterion, t: (key: string, values?: Record<string, unknown>) => string): string {
  if (criterion.type === 'time_since_last_belt') return t('owner:graduationPaths.months', { months: criterion.minMonths ?? criterion.threshold });
  return String(criterion.threshold);
}
