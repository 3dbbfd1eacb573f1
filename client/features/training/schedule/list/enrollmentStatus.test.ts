import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { ScheduleItem } from '@/features/training/classes/recurrence/types';
import { instantOfText } from '@/features/training/classes/recurrence/wallClock';
import { enrollmentStatus, type EnrollmentContext } from './enrollmentStatus';

const VIEWER = 7;

// Academy zones east and west of UTC, each read on a device in the other one.
describe.each([
  ['Asia/Tokyo', 'America/Sao_Paulo'],
  ['America/Sao_Paulo', 'Asia/Tokyo'],
])('enrolment status for an academy in %s (device in %s)', (zone, deviceZone) => {
  const previous = process.env.TZ;
  beforeAll(() => {
    process.env.TZ = deviceZone;
  });
  afterAll(() => {
    process.env.TZ = previous;
  });

  // 18:00 local on the class's day; the class runs 19:00–20:00 (23:30–00:30 for the late one).
  const now = instantOfText('2026-03-10T18:00:00', zone)!;
  const base = { id: 9, isJoined: true as const, original_date: '2026-03-10T19:00:00', duration_min: 60 };
  const stored = (fields: Record<string, unknown>): ScheduleItem => ({ ...base, ...fields }) as ScheduleItem;
  const occurrence = (rule: Record<string, unknown>, start = '2026-03-10T19:00:00', end = '2026-03-10T20:00:00'): ScheduleItem => ({
    occurrenceKey: 'rule_3_2026-03-10',
    recurrence_rule_id: 3,
    title: 'Open mat',
    description: undefined,
    start_date: start,
    end_date: end,
    duration_min: 60,
    academy_id: 4,
    isJoined: false,
    recurrence_rule: { id: 3, frequency: 'weekly', interval: 1, start_date: '2026-01-06T19:00:00', ...rule },
  });
  const list: EnrollmentContext = { viewerId: VIEWER, zone, now, where: 'list' };
  const page: EnrollmentContext = { ...list, where: 'page' };

  it.each<[string, ScheduleItem, EnrollmentContext, string]>([
    ['nobody signed in', stored({ is_enrolled: true }), { ...list, viewerId: null }, 'not_authenticated'],
    ['an ended class, even one the viewer was booked in', stored({ original_date: '2026-03-10T16:00:00', is_enrolled: true }), list, 'past'],
    ['a class moved to earlier today that has ended', stored({ status: 'moved', actual_date: '2026-03-10T10:00:00' }), list, 'past'],
    ['a class moved to tonight is not past', stored({ status: 'moved', original_date: '2026-03-10T08:00:00', actual_date: '2026-03-10T21:00:00' }), list, 'can_enroll'],
    ['the professor', stored({ professor_id: VIEWER, is_enrolled: true }), list, 'enrolled_as_professor'],
    ['the professor named by the nested record', stored({ professor: { id: VIEWER } }), list, 'enrolled_as_professor'],
    ['an assistant on the list, by the record’s entries', stored({ assistants: [{ id: 3 }, { id: VIEWER }] }), list, 'enrolled_as_assistant'],
    ['an assistant on the page, by the service’s list', stored({ assistants: [] }), { ...page, pageAssistantIds: [VIEWER] }, 'enrolled_as_assistant'],
    ['the record’s assistants do not count on the page', stored({ assistants: [{ id: VIEWER }] }), { ...page, pageAssistantIds: [] }, 'can_enroll'],
    ['booked', stored({ is_enrolled: true, enrollment_status: 'booked' }), list, 'enrolled_as_student'],
    ['booked without a status', stored({ is_enrolled: true }), list, 'enrolled_as_student'],
    ['attended', stored({ is_enrolled: true, enrollment_status: 'attended' }), list, 'enrolled_attended'],
    ['a canceled booking on an open class', stored({ is_enrolled: true, enrollment_status: 'canceled' }), list, 'can_enroll'],
    ['a canceled booking on a canceled class', stored({ is_enrolled: true, enrollment_status: 'canceled', status: 'canceled' }), list, 'canceled'],
    [
      'a canceled booking on a full class',
      stored({ is_enrolled: true, enrollment_status: 'canceled', max_capacity: 2, participants_count: 2 }),
      list,
      'full',
    ],
    ['a canceled class', stored({ status: 'canceled' }), list, 'canceled'],
    ['a booking in a canceled class still shows as a booking', stored({ status: 'canceled', is_enrolled: true }), list, 'enrolled_as_student'],
    ['a full class on the list', stored({ max_capacity: 2, participants_count: 2 }), list, 'full'],
    ['an overfull class on the list', stored({ max_capacity: 2, participants_count: 3 }), list, 'full'],
    ['a full class on the page (its button says so)', stored({ max_capacity: 2, participants_count: 2 }), page, 'can_enroll'],
    ['a class with room', stored({ max_capacity: 2, participants_count: 1 }), list, 'can_enroll'],
    ['a class without a capacity', stored({ max_capacity: null, participants_count: 40 }), list, 'can_enroll'],
    ['an occurrence', occurrence({}), list, 'can_enroll'],
    ['an ended occurrence', occurrence({}, '2026-03-10T16:00:00', '2026-03-10T17:00:00'), list, 'past'],
    ['an occurrence past midnight has not ended', occurrence({}, '2026-03-10T23:30:00', '2026-03-11T00:30:00'), list, 'can_enroll'],
    ['the rule’s professor, on the list', occurrence({ professor_id: VIEWER }), list, 'enrolled_as_professor'],
    ['the rule’s professor by its record', occurrence({ professor: { id: VIEWER } }), list, 'enrolled_as_professor'],
    ['a rule assistant by userId', occurrence({ assistants: [{ userId: VIEWER }] }), list, 'enrolled_as_assistant'],
    ['a rule assistant by id', occurrence({ assistants: [{ id: VIEWER }] }), list, 'enrolled_as_assistant'],
    ['the rule’s professor, on the page', occurrence({ professor_id: VIEWER }), page, 'can_enroll'],
  ])('%s', (_label, item, context, expected) => {
    expect(enrollmentStatus(item, context)).toBe(expected);
  });
});
