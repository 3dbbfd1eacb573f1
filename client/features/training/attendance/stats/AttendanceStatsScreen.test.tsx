import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { QueryClientProvider } from '@tanstack/react-query';
import { BrowserRouter, Route, Routes } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { queryClient } from '@/core/api/queryClient';
import { setAuthTokens } from '@/core/api/session';
import { useProfileStore } from '@/core/stores/profileStore';
import { ThemeProvider } from '@/core/theme/ThemeProvider';
import { inMinutes, resetClientState } from '@/tests/clientState';
import { withTestServer } from '@/tests/serverSetup';
import { AttendanceStatsScreen } from '@/features/training/attendance/stats/AttendanceStatsScreen';
import { isoWeekYear, isoWeeksInYear } from '@/features/training/attendance/stats/streaks';

// Chart.js needs a canvas jsdom lacks; the charts' inputs are covered by the rule tests.
vi.mock('@/core/ui/charts/charts', () => ({
  LineChart: ({ label }: { label: string }) => <div data-testid="line-chart">{label}</div>,
  DoughnutChart: ({ label }: { label: string }) => <div data-testid="doughnut-chart">{label}</div>,
}));

const server = withTestServer({ language: 'en' });
const ME = 20;
const ACADEMY = 4;

const stats = (period: string, classesAttended: number, totalHours: number) => ({
  period,
  classesAttended,
  totalMinutes: totalHours * 60,
  totalHours,
  averagePerWeek: 1.25,
  ...(period !== 'month' ? { averagePerMonth: 4 } : {}),
  ...(period === 'total' ? { averagePerYear: 40 } : {}),
  weeksActive: 3,
  classesThisMonth: 2,
  minutesThisMonth: 120,
  averageHoursPerWeek: 1,
});

const weekPoint = (year: number, weekNumber: number, classesAttended: number) => ({
  date: `${year}-01-05`,
  year,
  weekNumber,
  classesAttended,
  minutesAttended: classesAttended * 60,
  hoursAttended: classesAttended,
});

function routeFigures(base: string, statsStatus = 200) {
  const year = isoWeekYear(new Date());
  server.route('GET', base, (request) => {
    const asked = request.query.get('period') ?? 'total';
    if (statsStatus !== 200 && asked === 'year') return { status: statsStatus, body: { message: 'no' } };
    return { body: { data: asked === 'total' ? stats('total', 40, 38.5) : asked === 'month' ? stats('month', 3, 2.5) : stats('year', 12, 11) } };
  });
  server.route('GET', `${base}/timeseries/weekly`, (request) => {
    const asked = Number(request.query.get('year'));
    const points = asked === year ? [weekPoint(year, 1, 1), weekPoint(year, 2, 2)] : [weekPoint(year - 1, 52, 1)];
    return { body: { data: { dataPoints: points, summary: { totalClasses: 3, totalMinutes: 180, totalHours: 3, averagePerWeek: 1, averageMinutesPerWeek: 60, averageHoursPerWeek: 1, totalWeeks: 2 } } } };
  });
  server.route('GET', `${base}/timeseries/monthly`, () => ({
    body: { data: { dataPoints: [], summary: { totalClasses: 0, totalMinutes: 0, totalHours: 0, averagePerWeek: 0, averageMinutesPerWeek: 0, averageHoursPerWeek: 0, averagePerMonth: 0, averageMinutesPerMonth: 0, averageHoursPerMonth: 0, totalMonths: 0 } } },
  }));
  server.route('GET', `${base}/by-tag`, () => ({ body: { data: { tags: [{ tagName: 'guard', classesAttended: 3 }, { tagName: 'passing', classesAttended: 1 }] } } }));
}

function renderAt(path: string) {
  window.history.replaceState(null, '', path);
  render(
    <QueryClientProvider client={queryClient}>
      <ThemeProvider>
        <BrowserRouter>
          <Routes>
            <Route path="/attendance-stats/:id" element={<AttendanceStatsScreen />} />
          </Routes>
        </BrowserRouter>
      </ThemeProvider>
    </QueryClientProvider>,
  );
}

beforeEach(() => {
  resetClientState();
  setAuthTokens('access', null, inMinutes(60));
  useProfileStore.setState({ user: { id: ME }, activeAcademyId: ACADEMY });
});
afterEach(cleanup);

describe('attendance statistics screen', () => {
  it('shows my own figures from my routes: month by default, streaks across the year end', async () => {
    routeFigures('/api/users/me/attendance');
    renderAt(`/attendance-stats/${ME}`);
    await screen.findByTestId('stats-screen');
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('My Statistics');
    expect(screen.getByTestId('stats-classes-attended').textContent).toBe('3');
    expect(screen.getByTestId('stats-mat-time').textContent).toBe('⏱️ 2.5h on the mat • This month');
    expect(screen.getByTestId('stats-average-week').textContent).toBe('1.3classes/week');
    expect(screen.queryByTestId('stats-average-month')).toBeNull();
    // Week 52 of last year, weeks 1 and 2 of this one: one run of three when last year had 52 weeks.
    const joined = isoWeeksInYear(isoWeekYear(new Date()) - 1) === 52;
    expect(within(await screen.findByTestId('stats-streak-current')).getByText(joined ? '3 weeks' : '2 weeks')).toBeTruthy();

    fireEvent.click(screen.getByTestId('stats-period-total'));
    expect(screen.getByTestId('stats-classes-attended').textContent).toBe('40');
    expect(screen.getByTestId('stats-mat-time').textContent).toBe('⏱️ 38.5h on the mat • Total');
    expect(screen.getByTestId('stats-average-year').textContent).toBe('40classes/year');

    expect(screen.getByTestId('stats-monthly-empty').textContent).toBe('No data for this period');
    const rows = await screen.findAllByTestId('stats-technique-row');
    expect(rows.map((row) => row.textContent)).toEqual(['Guard3 classes (75.0%)', 'Passing1 class (25.0%)']);
    fireEvent.click(rows[1]!);
    expect(rows[1]!.getAttribute('aria-pressed')).toBe('true');
    fireEvent.click(rows[1]!);
    expect(rows[1]!.getAttribute('aria-pressed')).toBe('false');
    expect(server.requests.every((request) => request.path.startsWith('/api/users/me/') && request.query.get('academy_id') === String(ACADEMY))).toBe(true);
  });

  it.each([
    ['with a name', '?name=Ana%20Lima', "Ana Lima's Statistics"],
    ['without one', '', "User's Statistics"],
  ])('another member %s is read from the member routes', async (_label, query, title) => {
    routeFigures('/api/users/31/attendance');
    renderAt(`/attendance-stats/31${query}`);
    await screen.findByTestId('stats-screen');
    // Only the member's routes answer here: the page would not show with the "my" ones.
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe(title);
  });

  it.each([
    ['one period refused shows the error', 403, 'stats-error', 'Error loading statistics'],
    ['an unknown member', 404, 'stats-not-found', 'User not found'],
  ])('%s', async (_label, status, testId, text) => {
    routeFigures('/api/users/31/attendance', status);
    renderAt('/attendance-stats/31');
    expect((await screen.findByTestId(testId)).textContent).toContain(text);
  });

  it('asks nothing without an academy', async () => {
    useProfileStore.setState({ activeAcademyId: null });
    routeFigures('/api/users/me/attendance');
    renderAt(`/attendance-stats/${ME}`);
    expect((await screen.findByTestId('stats-error')).textContent).toContain('Error loading statistics');
    expect(server.requests).toEqual([]);
  });
});
