import { describe, expect, it } from 'vitest';
import { calculateIncludedClassesCount } from './includedClassesCount';

describe('calculateIncludedClassesCount', () => {
  it.each([
    ['no product', undefined, 0],
    ['no rules', { recurrence_rules: null }, 0],
    ['an empty list', { recurrence_rules: [] }, 0],
    ['days as a list', { recurrence_rules: [{ by_day: ['MO', 'WE', 'FR'] }] }, 3],
    ['days as a JSON text', { recurrence_rules: [{ by_day: '["TU","TH"]' }] }, 2],
    ['a rule without days counts 1', { recurrence_rules: [{}] }, 1],
    ['empty days count 1', { recurrence_rules: [{ by_day: [] }, { by_day: '[]' }] }, 2],
    ['unreadable days count 1', { recurrence_rules: [{ by_day: 'MO,WE' }, { by_day: { MO: true } }] }, 2],
    ['several rules add up', { recurrence_rules: [{ by_day: ['MO', 'WE'] }, { by_day: '["SA"]' }, {}] }, 4],
  ])('%s', (_name, product, count) => {
    expect(calculateIncludedClassesCount(product)).toBe(count);
  });
});
