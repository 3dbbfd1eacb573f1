import { useEffect, useState } from 'react';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useDesignStore } from '@/core/stores/designStore';
import { useProfileStore } from '@/core/stores/profileStore';
import { openerStored, rememberOpener, takeOpener } from '@/features/training/classes/page/pageOpener';
import { resetClientState } from '@/tests/clientState';
import { ScheduleHomeScreen } from './ScheduleHomeScreen';
import { useScheduleSubTab } from './scheduleSubTab';

// The views under the sub-tabs fetch and lay out; only which one shows matters here.
// The agenda stand-in draws two openers, the second once its "data" arrives.
// Later the node of an occurrence is reused for the class stored in its place
// (only its key changes), and a hidden view kept in the page holds an opener
// for that class too.
const agenda = vi.hoisted(() => ({ release: () => {}, store: () => {} }));
vi.mock('./agenda/AgendaView', () => ({ AgendaView: FakeAgenda }));
function FakeAgenda() {
  const [late, setLate] = useState(false);
  const [stored, setStored] = useState(false);
  useEffect(() => {
    agenda.release = () => setLate(true);
    agenda.store = () => setStored(true);
  }, []);
  return (
    <div data-testid="agenda-view">
      <div aria-hidden="true">
        <button type="button" data-opener={stored ? 'class:12' : 'class:11'}>
          hidden
        </button>
      </div>
      <button type="button" data-opener="class:5">
        early
      </button>
      {late && (
        <button type="button" data-opener="class:9">
          late
        </button>
      )}
      <button type="button" data-opener={stored ? 'class:12' : 'rule:3@2026-12-15T18:00:00Z'}>
        reused
      </button>
    </div>
  );
}
vi.mock('./list/EnrolledList', () => ({ EnrolledList: () => <div data-testid="enrolled-view" /> }));
vi.mock('./useProfileReload', () => ({ useProfileReload: () => undefined }));

describe('the schedule home sub-tabs', () => {
  beforeEach(() => {
    resetClientState();
    useScheduleSubTab.setState({ tab: 'agenda' });
    useDesignStore.setState({ isHydrated: true });
    useProfileStore.setState({ activeAcademyId: 4 });
  });
  afterEach(() => cleanup());

  it('keeps the chosen sub-tab when the screen is mounted again, as on a layout change', () => {
    const first = render(<ScheduleHomeScreen />);
    expect(screen.getByTestId('agenda-view')).toBeTruthy();
    fireEvent.click(screen.getByTestId('schedule-tabs-enrollments'));
    expect(screen.getByTestId('enrolled-view')).toBeTruthy();
    first.unmount();

    render(<ScheduleHomeScreen />);
    expect(screen.getByTestId('enrolled-view')).toBeTruthy();
    expect(screen.queryByTestId('agenda-view')).toBeNull();
    expect(screen.getByTestId('schedule-tabs-enrollments').getAttribute('aria-checked')).toBe('true');
  });
});

describe('focus back on the opener of the class page', () => {
  beforeEach(() => {
    resetClientState();
    takeOpener();
    useScheduleSubTab.setState({ tab: 'agenda' });
    useDesignStore.setState({ isHydrated: true });
  });
  afterEach(() => cleanup());

  it('focuses the remembered opener when the schedule shows again, once', () => {
    rememberOpener('class:5');
    const first = render(<ScheduleHomeScreen />);
    expect(document.activeElement).toBe(screen.getByText('early'));
    first.unmount();
    render(<ScheduleHomeScreen />);
    expect(document.activeElement).toBe(document.body);
  });

  it('waits for an opener drawn after its data arrives, and gives up once the user acts', async () => {
    rememberOpener('class:9');
    render(<ScheduleHomeScreen />);
    expect(document.activeElement).toBe(document.body);
    await act(async () => agenda.release());
    expect(document.activeElement).toBe(screen.getByText('late'));

    cleanup();
    rememberOpener('class:9');
    render(<ScheduleHomeScreen />);
    fireEvent.keyDown(document.body, { key: 'ArrowRight' });
    await act(async () => agenda.release());
    expect(document.activeElement).toBe(document.body);
  });

  it('follows the key onto a node the view reuses, never onto a hidden view', async () => {
    rememberOpener('class:12');
    render(<ScheduleHomeScreen />);
    expect(document.activeElement).toBe(document.body);
    await act(async () => agenda.store());
    expect(document.activeElement).toBe(screen.getByText('reused'));
  });

  it.each([
    ['an occurrence stored by the page takes the stored class key', 'rule:3@2026-12-14T18:00:00', 'class:41'],
    ['another remembered opener is left alone', 'rule:3@2026-12-15T18:00:00', 'rule:3@2026-12-15T18:00:00'],
  ])('%s', (_case, remembered, expected) => {
    rememberOpener(remembered);
    openerStored(3, '2026-12-14T18:00:00', 41);
    expect(takeOpener()).toBe(expected);
  });
});
