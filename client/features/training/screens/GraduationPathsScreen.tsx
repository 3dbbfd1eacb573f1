import { useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';
import { useLayoutMode } from '@/core/layout/layoutMode';
import { useActiveAcademyId } from '@/core/stores/profileSelectors';
import { Button, IconButton } from '@/core/ui/Button';
import { Icon } from '@/core/ui/Icon';
import { useDeletePath, usePaths } from '@/features/training/api/pathHooks';
import { useGradesOfSports, useSports } from '@/features/training/api/referenceHooks';
import type { Grade, GraduationPath } from '@/features/training/api/types';
import { BeltDot } from '@/features/training/components/BeltDot';
import { nextSort, sortPaths, type PathSort, type PathSortColumn } from '@/features/training/paths/pathFigures';
import '@/features/training/components/training.css';

const ALL = 'all';

export function GraduationPathsScreen() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const academyId = useActiveAcademyId();
  const desktop = useLayoutMode() === 'desktop';
  const paths = usePaths(academyId);
  const sportsQuery = useSports();
  const sports = useMemo(() => sportsQuery.data ?? [], [sportsQuery.data]);
  const sportsWithPaths = useMemo(
    () => sports.filter((sport) => (paths.data ?? []).some((path) => path.sportId === sport.id)),
    [sports, paths.data],
  );
  const gradeLists = useGradesOfSports(sportsWithPaths.map((sport) => sport.slug));
  const grades = useMemo(() => new Map(gradeLists.flatMap((list) => list.data ?? []).map((grade) => [grade.id, grade])), [gradeLists]);
  const sportsById = useMemo(() => new Map(sports.map((sport) => [sport.id, sport])), [sports]);
  const [chosenSport, setChosenSport] = useState<string | null>(null);
  const [sort, setSort] = useState<PathSort | null>(null);

  const selected = chosenSport ?? (desktop ? ALL : String(sportsWithPaths[0]?.id ?? ALL));
  const visible = sortPaths(
    (paths.data ?? []).filter((path) => selected === ALL || String(path.sportId) === selected),
    desktop ? sort : null,
    { grades, sports: sportsById },
  );

  const deletePath = useDeletePath();
  const remove = async (path: GraduationPath) => {
    await deletePath(path.id);
  };

  const sortHeader = (column: PathSortColumn, label: string) => (
    <th aria-sort={sort?.column === column ? (sort.ascending ? 'ascending' : 'descending') : undefined}>
      <button type="button" onClick={() => setSort(nextSort(sort, column))}>
        {label}
        {sort?.column === column && <Icon name={sort.ascending ? 'chevron-up' : 'chevron-down'} size={14} />}
      </button>
    </th>
  );

  return (
    <div className="tr-screen" data-testid="graduation-paths">
      <header className="tr-header">
        <h1>{t('owner:graduationPaths.header')}</h1>
        <div className="tr-row">
          <Button variant="outline" icon="stats-chart-outline" onClick={() => navigate('/owner/graduation-paths/analytics')}>
            {desktop ? t('owner:graduationPaths.analyticsTitle') : undefined}
          </Button>
          <Button icon="add" onClick={() => navigate('/graduation-path-form')} data-testid="path-new">
            {t('owner:graduationPaths.newPath')}
          </Button>
        </div>
      </header>
      {sportsWithPaths.length > 0 && (
        <div className="tr-tabs" role="tablist">
          {desktop && sportsWithPaths.length > 1 && (
            <FilterTab active={selected === ALL} onClick={() => setChosenSport(ALL)} label={t('owner:graduationPaths.allSports')} />
          )}
          {sportsWithPaths.map((sport) => (
            <FilterTab key={sport.id} active={selected === String(sport.id)} onClick={() => setChosenSport(String(sport.id))} label={sport.name} />
          ))}
        </div>
      )}
      {paths.isLoading ? (
        Array.from({ length: 6 }, (_, index) => <div key={index} className="tr-skeleton" aria-hidden="true" />)
      ) : visible.length === 0 ? (
        <div className="membership-view" data-testid="paths-empty">
          <Icon name="git-branch-outline" size={48} color="var(--color-primary)" />
          <h2>{t('owner:graduationPaths.empty')}</h2>
          <p className="tr-muted">{t('owner:graduationPaths.emptyDescription')}</p>
        </div>
      ) : desktop ? (
        <table className="tr-table" data-testid="paths-table">
          <thead>
            <tr>
              <th>{t('owner:graduationPaths.table.columns.belt')}</th>
              {sortHeader('name', t('owner:graduationPaths.table.columns.name'))}
              {sortHeader('sport', t('owner:graduationPaths.table.columns.sport'))}
              {sortHeader('students', t('owner:graduationPaths.table.columns.students'))}
              {sortHeader('status', t('owner:graduationPaths.table.columns.status'))}
              <th />
            </tr>
          </thead>
          <tbody>
            {visible.map((path) => {
              const grade = grades.get(path.gradeId);
              return (
                <tr key={path.id} data-testid={`path-row-${path.id}`}>
                  <td>
                    <span className="tr-row">
                      {grade && <BeltDot code={grade.code} colors={colorsOf(grade)} />}
                      {gradeLabel(grade, t)}
                    </span>
                  </td>
                  <td>
                    <button type="button" className="tr-list-button" onClick={() => navigate(`/owner/graduation-paths/${path.id}`)}>
                      <strong>{path.name}</strong>
                    </button>
                  </td>
                  <td>{sportsById.get(path.sportId)?.name}</td>
                  <td>{t('owner:graduationPaths.eligibleCount', { eligible: path.qualifiedStudentCount ?? 0, total: path.totalStudentCount ?? 0 })}</td>
                  <td>{path.active ? t('owner:graduationPaths.active') : t('owner:graduationPaths.inactive')}</td>
                  <td>
                    <span className="tr-row">
                      <IconButton icon="open-outline" label={path.name} onClick={() => navigate(`/owner/graduation-paths/${path.id}`)} />
                      <IconButton icon="create-outline" label={t('owner:graduationPaths.form.titleEdit')} onClick={() => navigate(`/graduation-path-form?id=${path.id}`)} />
                      <IconButton icon="trash-outline" label={t('owner:graduationPaths.detail.delete')} onClick={() => void remove(path)} />
                    </span>
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      ) : (
        visible.map((path) => (
          <PathCard key={path.id} path={path} grade={grades.get(path.gradeId)} onOpen={() => navigate(`/owner/graduation-paths/${path.id}`)} />
        ))
      )}
    </div>
  );
}

function colorsOf(grade: Grade) {
  return { primary: grade.primaryColor, secondary: grade.secondaryColor ?? undefined };
}

function gradeLabel(grade: Grade | undefined, t: (key: string) => string): string {
  if (!grade) return '';
  return grade.isChildGrade ? `${grade.name} (${t('owner:graduationPaths.childGrade')})` : grade.name;
}

function FilterTab({ active, onClick, label }: { active: boolean; onClick: () => void; label: string }) {
  return (
    <button type="button" role="tab" aria-selected={active} className={`tr-tab${active ? ' tr-tab--active' : ''}`} onClick={onClick}>
      {label}
    </button>
  );
}

function PathCard({ path, grade, onOpen }: { path: GraduationPath; grade: Grade | undefined; onOpen: () => void }) {
  const { t } = useTranslation();
  return (
    <button type="button" className="tr-card tr-list-button tr-row" onClick={onOpen} data-testid={`path-card-${path.id}`}>
      {grade && <BeltDot code={grade.code} size={20} colors={colorsOf(grade)} />}
      <span style={{ flex: 1 }}>
        <span className="tr-muted">{gradeLabel(grade, t)}</span>
        <br />
        <strong>{path.name}</strong>
        <br />
        <span className="tr-muted">
          {path.active ? t('owner:graduationPaths.active') : t('owner:graduationPaths.inactive')} ·{' '}
          {t('owner:graduationPaths.eligibleCount', { eligible: path.qualifiedStudentCount ?? 0, total: path.totalStudentCount ?? 0 })}
        </span>
      </span>
      <Icon name="chevron-forward" size={18} />
    </button>
  );
}

