import { afterAll, describe, expect, it } from 'vitest';
import { CALENDAR_NAMES, DEFAULT_CALENDAR_NAMES } from '@/core/i18n/calendarNames';
import {
  formatLocaleDateLong,
  formatLocaleDatetime,
  formatLocaleTime,
  formatLocaleTimeRange,
  getDateLocale,
  getDateLocaleFor,
  getSystemLocaleString,
  getSystemLocaleTag,
} from '@/core/i18n/dateFormat';
import { changeCatalogueLanguage } from '@/core/i18n/i18n';

const sunday = new Date(2026, 2, 1, 9, 5);
const evening = new Date(2026, 2, 1, 19, 30);

afterAll(() => changeCatalogueLanguage('fr'));

describe('date locales', () => {
  it.each([
    ['fr', 'fr-FR'],
    ['en', 'en-US'],
    ['pt-PT', 'pt-PT'],
    ['pt-BR', 'pt-BR'],
    ['ja', 'ja-JP'],
    ['sv', 'en-US'],
  ])('%s formats dates as %s', (language, locale) => {
    expect(getDateLocaleFor(language)).toBe(locale);
  });

  it('follows the interface language', async () => {
    await changeCatalogueLanguage('de');
    expect(getDateLocale()).toBe('de-DE');
  });

  it.each([
    ['fr', 'dimanche 1 mars'],
    ['en', 'Sunday, March 1'],
    ['de', 'Sonntag, 1. März'],
    ['es', 'domingo, 1 de marzo'],
  ])('long date in %s', (language, text) => {
    expect(formatLocaleDateLong(sunday, language)).toBe(text);
  });
});

describe('system locale', () => {
  it.each([
    [['en', 'en-GB'], 'en-GB'],
    [['de'], 'de'],
    [['pt_BR'], 'pt-BR'],
    [[], 'fr-FR'],
  ])('%j → %s', (locales, tag) => {
    expect(getSystemLocaleTag(locales)).toBe(tag);
  });

  it('has an underscore form', () => {
    expect(getSystemLocaleString(['fr-CA'])).toBe('fr_CA');
  });

  it.each([
    [['en-US'], /^9:05\sAM$/u, /^9:05\sAM - 7:30\sPM$/u],
    [['fr-FR'], /^0?9:05$/, /^0?9:05 - 19:30$/],
    [['de-DE'], /^0?9:05$/, /^0?9:05 - 19:30$/],
  ])('times follow the system clock for %j', (locales, time, range) => {
    expect(formatLocaleTime(sunday, locales)).toMatch(time);
    expect(formatLocaleTimeRange(sunday, evening, locales)).toMatch(range);
  });

  it('date and time carry day, short month, year and minutes', () => {
    expect(formatLocaleDatetime(sunday, ['fr-FR'])).toMatch(/^1 mars 2026(,| à) 0?9:05$/);
    expect(formatLocaleDatetime(sunday, ['en-US'])).toMatch(/^Mar 1, 2026, 9:05\sAM$/u);
  });
});

describe('calendar names', () => {
  it('defaults to the French set', () => {
    const names = CALENDAR_NAMES[DEFAULT_CALENDAR_NAMES];
    expect(names.monthNames[0]).toBe('Janvier');
    expect(names.monthNamesShort[11]).toBe('Déc.');
    expect(names.dayNames[0]).toBe('Dimanche');
    expect(names.dayNamesShort[6]).toBe('Sam.');
    expect(names.today).toBe("Aujourd'hui");
  });

  it.each(Object.entries(CALENDAR_NAMES))('%s has full sets', (_language, names) => {
    expect([names.monthNames.length, names.monthNamesShort.length, names.dayNames.length, names.dayNamesShort.length]).toEqual([
      12, 12, 7, 7,
    ]);
  });
});
