import { describe, expect, it } from 'vitest';
import { occurrence, storedClass } from './agendaTestItems';
import { boxKind, dotKind } from './boxKind';
import type { ScheduleItem } from '@/features/training/classes/recurrence/types';

const VIEWER = 7;
const NOW = Date.UTC(2026, 2, 10, 12);
const LATER = NOW + 3_600_000;
const EARLIER = NOW - 60_000;

describe('the kind of an agenda box and of a month dot', () => {
  const cases: [string, ScheduleItem, number, string, string][] = [
    ['a canceled class the viewer teaches', storedClass('2026-03-10T18:00:00', 60, { status: 'canceled', professor_id: VIEWER }), LATER, 'canceled', 'canceled'],
    ['an ended class the viewer booked', storedClass('2026-03-10T10:00:00', 60, { is_enrolled: true }), EARLIER, 'past', 'mine'],
    ['a class the viewer teaches', storedClass('2026-03-10T18:00:00', 60, { professor_id: VIEWER, is_enrolled: true }), LATER, 'professor', 'mine'],
    ['a class the viewer assists', storedClass('2026-03-10T18:00:00', 60, { assistants: [{ id: VIEWER }] }), LATER, 'assistant', 'mine'],
    ['a class listing the viewer in assistant_ids', storedClass('2026-03-10T18:00:00', 60, { assistant_ids: [3, VIEWER] }), LATER, 'assistant', 'mine'],
    ['a class the viewer booked', storedClass('2026-03-10T18:00:00', 60, { is_enrolled: true }), LATER, 'enrolled', 'mine'],
    ['a class whose booking was canceled', storedClass('2026-03-10T18:00:00', 60, { is_enrolled: true, enrollment_status: 'canceled' }), LATER, 'default', 'default'],
    ['an occurrence of a rule the viewer teaches', occurrence('2026-03-10T18:00:00', '2026-03-10T19:00:00', { professor_id: VIEWER }), LATER, 'professor', 'mine'],
    ['an occurrence whose rule names the viewer as professor record', occurrence('2026-03-10T18:00:00', '2026-03-10T19:00:00', { professor: { id: VIEWER } }), LATER, 'professor', 'mine'],
    ['an occurrence of a rule the viewer assists', occurrence('2026-03-10T18:00:00', '2026-03-10T19:00:00', { assistants: [{ userId: VIEWER }] }), LATER, 'assistant', 'mine'],
    ['someone else’s class', storedClass('2026-03-10T18:00:00', 60, { professor_id: 3, assistants: [{ id: 4 }] }), LATER, 'default', 'default'],
  ];

  it.each(cases)('%s', (_, item, end, box, dot) => {
    expect(boxKind(item, end, VIEWER, NOW)).toBe(box);
    expect(dotKind(item, VIEWER)).toBe(dot);
  });

  it('gives a signed-out viewer no role', () => {
    const taught = storedClass('2026-03-10T18:00:00', 60, { professor_id: VIEWER });
    expect(boxKind(taught, LATER, undefined, NOW)).toBe('default');
  });
});
