import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useDesignStore } from '@/core/stores/designStore';
import { useProfileStore } from '@/core/stores/profileStore';
import { resetClientState } from '@/tests/clientState';
import { ScheduleHomeScreen } from './ScheduleHomeScreen';
import { useScheduleSubTab } from './scheduleSubTab';

// The views under the sub-tabs fetch and lay out; only which one shows matters here.
vi.mock('./agenda/AgendaView', () => ({ AgendaView: () => <div data-testid="agenda-view" /> }));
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
