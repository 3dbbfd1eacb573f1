import { describe, expect, it } from 'vitest';
import { initialRuleForm, type RuleFormValues } from '@/features/training/classes/owner/ruleForm';
import { validateRuleForm } from '@/features/training/classes/owner/ruleFormValidation';

const PARIS = 'Europe/Paris';
// 23:30 UTC on 9 March is already 10 March in Paris.
const now = new Date('2026-03-09T23:30:00.000Z');
const valid: RuleFormValues = { ...initialRuleForm(null, now, PARIS), title: 'Fundamentals', byDay: ['MO'], untilDay: '2026-06-30' };

describe('the rule form on submit', () => {
  it('a complete rule passes', () => {
    expect(validateRuleForm(valid, now, PARIS)).toEqual({});
  });

  it.each<[string, Partial<RuleFormValues>, Record<string, string>]>([
    ['a blank title', { title: '   ' }, { title: 'titleRequired' }],
    ['no start', { startDate: null }, { startDate: 'startDateRequired' }],
    ['a weekly rule without days', { byDay: [] }, { byDay: 'selectDays' }],
    ['a daily rule without days', { frequency: 'daily', byDay: [] }, {}],
    ['no end date', { untilDay: null }, { untilDay: 'untilRequired' }],
    ['an end date yesterday in the academy', { untilDay: '2026-03-09' }, { untilDay: 'untilFuture' }],
    ['an end date today in the academy', { untilDay: '2026-03-10' }, {}],
    ['no end date in count mode', { endMode: 'count', untilDay: null, count: 4 }, {}],
    ['no count', { endMode: 'count', count: null }, { count: 'countMin' }],
    ['a count of 0', { endMode: 'count', count: 0 }, { count: 'countMin' }],
    ['no end at all', { endMode: 'never', untilDay: null }, {}],
    [
      'several faults at once',
      { title: '', byDay: [], untilDay: null },
      { title: 'titleRequired', byDay: 'selectDays', untilDay: 'untilRequired' },
    ],
  ])('%s', (_label, changes, errors) => {
    expect(validateRuleForm({ ...valid, ...changes }, now, PARIS)).toEqual(errors);
  });
});
