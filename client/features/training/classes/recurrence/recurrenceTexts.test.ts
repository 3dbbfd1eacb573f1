import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { changeCatalogueLanguage } from '@/core/i18n/i18n';
import { formatRecurrencePattern, formatRecurrenceSummary, formatShortRecurrence } from './recurrenceTexts';
import type { RecurrenceRule } from './types';

const rule = (fields: Partial<RecurrenceRule>): RecurrenceRule => ({ frequency: 'weekly', interval: 1, start_date: '2026-03-02T19:00:00', ...fields });

const patterns: Array<[Partial<RecurrenceRule>, string, string]> = [
  [{ interval: 2, by_day: ['MO', 'WE'] }, 'Toutes les 2 semaines les lundi et mercredi', 'Every 2 weeks on Monday and Wednesday'],
  [{ by_day: ['MO'] }, 'Toutes les semaines le lundi', 'Every week on Monday'],
  [{ by_day: ['MO', 'WE', 'FR'] }, 'Toutes les semaines les lundi, mercredi et vendredi', 'Every week on Monday, Wednesday and Friday'],
  [{ by_day: '["TU","TH"]' }, 'Toutes les semaines les mardi et jeudi', 'Every week on Tuesday and Thursday'],
  [{ by_day: [] }, 'Toutes les semaines', 'Every week'],
  [{ frequency: 'daily' }, 'Tous les jours', 'Every day'],
  [{ frequency: 'DAILY', interval: 3, by_day: ['MO'] }, 'Tous les 3 jours', 'Every 3 days'],
  [{ frequency: 'monthly' }, 'Tous les mois', 'Every month'],
  [{ frequency: 'monthly', interval: 2 }, 'Tous les 2 mois', 'Every 2 months'],
  [{ frequency: 'yearly' }, 'Toutes les années', 'Every year'],
  [{ frequency: 'yearly', interval: 2 }, 'Toutes les 2 années', 'Every 2 years'],
  [{ frequency: 'hourly' }, '', ''],
];

const summaries: Array<[Partial<RecurrenceRule>, string, string]> = [
  [{ by_day: ['MO', 'WE'], duration_min: 60, until: '2026-06-30T23:59:59' }, "Lun, Mer • 60 min • Jusqu'au 30/06/2026", 'Mon, Wed • 60 min • Until 06/30/2026'],
  // An instant is read in the academy's zone: midnight in Paris is already 1 July.
  [{ by_day: ['FR'], until: '2026-06-30T22:00:00Z' }, "Ven • Jusqu'au 01/07/2026", 'Fri • Until 07/01/2026'],
  [{ by_day: ['SA'], duration_min: 120, count: 10 }, 'Sam • 120 min • 10 cours', 'Sat • 120 min • 10 classes'],
  [{ frequency: 'monthly', by_day: ['MO'], count: 1 }, '1 cours', '1 class'],
  [{ frequency: 'daily', duration_min: 45 }, '45 min', '45 min'],
];

const shorts: Array<[Partial<RecurrenceRule>, string, string]> = [
  [{ by_day: ['MO', 'WE'] }, 'Lun, Mer', 'Mon, Wed'],
  [{ frequency: 'daily' }, 'Quotidien', 'Daily'],
  [{ frequency: 'daily', interval: 3 }, 'Tous les 3 j', 'Every 3d'],
  [{ frequency: 'monthly' }, 'Mensuel', 'Monthly'],
  [{ frequency: 'monthly', interval: 2 }, 'Tous les 2 mois', 'Every 2 mo'],
  [{ frequency: 'yearly' }, 'Annuel', 'Yearly'],
  [{ frequency: 'yearly', interval: 4 }, 'Tous les 4 ans', 'Every 4 yr'],
  [{ frequency: 'hourly' }, '', ''],
];

describe.each([
  ['fr', 1],
  ['en', 2],
] as const)('recurrence texts in %s', (language, column) => {
  beforeAll(() => changeCatalogueLanguage(language));
  afterAll(() => changeCatalogueLanguage('fr'));

  it.each(patterns)('pattern of %j', (fields, ...texts) => {
    expect(formatRecurrencePattern(rule(fields))).toBe(texts[column - 1]);
  });

  it.each(summaries)('summary of %j', (fields, ...texts) => {
    expect(formatRecurrenceSummary(rule(fields), 'Europe/Paris')).toBe(texts[column - 1]);
  });

  it.each(shorts)('short form of %j', (fields, ...texts) => {
    expect(formatShortRecurrence(rule(fields))).toBe(texts[column - 1]);
  });
});

describe('recurrence texts in another language', () => {
  beforeAll(() => changeCatalogueLanguage('de'));
  afterAll(() => changeCatalogueLanguage('fr'));

  it('keep the English words around the translated unit and days', () => {
    expect(formatRecurrencePattern(rule({ by_day: ['MO', 'TU'] }))).toBe('Every Woche on Montag and Dienstag');
  });
});
