import { describe, expect, it } from 'vitest';
import type { ClassRecord } from '@/features/training/classes/api/types';
import { describeJoinFailure } from '@/features/training/classes/page/joinFailure';
import { classPageStatus, isClassFull } from '@/features/training/classes/page/pageStatus';

const ZONE = 'America/Sao_Paulo';
const NOW = new Date('2026-03-10T12:00:00Z');
const base: ClassRecord = { id: 1, academy_id: 4, status: 'normal', original_date: '2026-03-10T19:00:00', duration_min: 60, professor_id: 20 };
const viewer = { id: 30 };

describe('the class page status', () => {
  // The decision itself is the schedule's (tested there); these check what the page hands it.
  it.each<[string, Partial<ClassRecord>, { id: number } | null, number[], string]>([
    ['nobody signed in', {}, null, [], 'not_authenticated'],
    ['an ended class, even for its professor', { original_date: '2026-03-10T07:00:00' }, { id: 20 }, [], 'past'],
    ['an assistant from the service’s assistant list', {}, viewer, [30], 'enrolled_as_assistant'],
    ['a canceled enrolment on an open class', { is_enrolled: true, enrollment_status: 'canceled' }, viewer, [], 'can_enroll'],
    ['a full class: the button says so, not the status', { max_capacity: 1, participants_count: 1 }, viewer, [], 'can_enroll'],
  ])('%s', (_case, over, user, assistantIds, expected) => {
    const assistants = assistantIds.map((userId) => ({ userId }));
    expect(classPageStatus({ ...base, ...over }, user, assistants, ZONE, NOW)).toBe(expected);
  });

  it('counts a class full from the enrolled count, else the students listed', () => {
    expect(isClassFull({ ...base, max_capacity: 2, participants_count: 2 }, 0)).toBe(true);
    expect(isClassFull({ ...base, max_capacity: 2, participants_count: 1 }, 5)).toBe(false);
    expect(isClassFull({ ...base, max_capacity: 2 }, 2)).toBe(true);
    expect(isClassFull({ ...base, max_capacity: null, participants_count: 50 }, 50)).toBe(false);
  });
});

describe('a refused join', () => {
  it.each([
    [{ status: 403, message: 'x', errors: { code: 'academy_subscription_required' } }, 'academy_inactive'],
    [{ status: 403, message: 'x', errors: { code: 'subscription_required' } }, 'subscription_code'],
    [{ status: 403, message: 'Ce cours nécessite un abonnement actif.', code: 'subscription_required' }, 'subscription_code'],
    [{ status: 403, message: 'x', code: 'academy_subscription_required' }, 'academy_inactive'],
    [{ status: 409, message: 'A Subscription is needed', errors: {} }, 'subscription_message'],
    [{ status: 409, message: 'The class is full.' }, 'other'],
    [new Error('network'), 'other'],
  ])('%j is told as %s', (error, expected) => {
    expect(describeJoinFailure(error)).toBe(expected);
  });
});
