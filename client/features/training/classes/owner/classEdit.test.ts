import { describe, expect, it } from 'vitest';
import { buildClassUpdate, dateNotices, validateClassEdit, type ClassEditValues } from '@/features/training/classes/owner/classEdit';
import type { ClassRecord } from '@/features/training/classes/recurrence/types';

const PARIS = 'Europe/Paris';
// Wall-clock texts are the academy's; 19:00 in Paris in March is 18:00 UTC.
const normal: ClassRecord = { id: 9, title: 'Fundamentals', description: 'Basics', status: 'normal', original_date: '2026-03-02T19:00:00' };
const moved: ClassRecord = { ...normal, status: 'moved', actual_date: '2026-03-03T20:00:00' };
const values = (date: string): ClassEditValues => ({
  title: '',
  description: '',
  date,
  professorId: 5,
  addressId: null,
  materialIds: [2],
  requiredMaterials: ['Gi'],
});

describe('saving a single class', () => {
  it.each<[string, ClassRecord, string, Record<string, unknown>]>([
    ['date unchanged', normal, '2026-03-02T18:00:30.000Z', {}],
    ['an unreadable date', normal, 'soon', {}],
    ['moved to another day', normal, '2026-03-04T18:00:00.000Z', { actual_date: '2026-03-04T18:00:00.000Z', status: 'moved' }],
    ['a moved class moved again', moved, '2026-03-05T18:00:00.000Z', { actual_date: '2026-03-05T18:00:00.000Z', status: 'moved' }],
    ['a moved class kept where it is', moved, '2026-03-03T19:00:00.000Z', {}],
    ['a moved class back to its scheduled minute', moved, '2026-03-02T18:00:00.000Z', { status: 'normal' }],
  ])('%s', (_label, record, date, dateFields) => {
    const body = buildClassUpdate(record, values(date), PARIS);
    expect(body).toEqual({
      title: 'Fundamentals',
      description: 'Basics',
      professor_id: 5,
      address_id: null,
      materials: [2],
      required_materials: ['Gi'],
      ...dateFields,
    });
  });

  it('sends the form’s own texts when written', () => {
    expect(buildClassUpdate(normal, { ...values('2026-03-02T18:00:00.000Z'), title: ' Drills ', description: 'Positional rounds' }, PARIS)).toMatchObject({
      title: 'Drills',
      description: 'Positional rounds',
    });
  });

  it.each<[string, ClassRecord, string, { notifiesStudents: boolean; showsScheduledDate: boolean }]>([
    ['untouched', normal, '2026-03-02T18:00:00.000Z', { notifiesStudents: false, showsScheduledDate: false }],
    ['a new date', normal, '2026-03-04T18:00:00.000Z', { notifiesStudents: true, showsScheduledDate: true }],
    ['a moved class untouched', moved, '2026-03-03T19:00:00.000Z', { notifiesStudents: false, showsScheduledDate: true }],
    ['a moved class put back', moved, '2026-03-02T18:00:00.000Z', { notifiesStudents: true, showsScheduledDate: true }],
  ])('date notices: %s', (_label, record, picked, expected) => {
    expect(dateNotices(record, picked, PARIS)).toEqual(expected);
  });

  it.each([
    ['', '', {}],
    ['Ab', '', { title: { min: 3 } }],
    ['Abc', 'Too short', { description: { min: 10 } }],
    ['Abc', 'Long enough', {}],
  ])('title %j and description %j', (title, description, errors) => {
    expect(validateClassEdit({ title, description })).toEqual(errors);
  });
});
