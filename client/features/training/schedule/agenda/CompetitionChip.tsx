import { useNavigate } from 'react-router';
import { hasScreen } from '@/core/routing/screenRegistry';
import type { DayCompetition } from './competitionDays';

const COMPETITION_PAGE = '/competition/:id';

/** A competition in the week's band or a month cell; it opens its page once that screen exists. */
export function CompetitionChip({ entry, variant }: { entry: DayCompetition; variant: 'band' | 'line' }) {
  const navigate = useNavigate();
  const { competition, over } = entry;
  const className = `competition-chip competition-chip--${variant}${over ? ' competition-chip--over' : ''}`;
  const content = (
    <>
      {variant === 'line' && <span className="month-grid__dot month-grid__dot--competition" aria-hidden="true" />}
      <span className="competition-chip__name">{competition.name}</span>
    </>
  );
  const testId = `competition-${competition.id}`;
  if (!hasScreen(COMPETITION_PAGE)) {
    return (
      <div className={className} data-testid={testId}>
        {content}
      </div>
    );
  }
  return (
    <button type="button" className={className} data-testid={testId} onClick={() => void navigate(`/competition/${competition.id}`)}>
      {content}
    </button>
  );
}
