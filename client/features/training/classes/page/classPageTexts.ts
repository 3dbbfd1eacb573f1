// Dates and times of the class pages, in the academy's zone.
import { getDateLocaleFor } from '@/core/i18n/dateFormat';

function parts(instant: number, zone: string, locale: string, options: Intl.DateTimeFormatOptions): Record<string, string> {
  const format = new Intl.DateTimeFormat(locale, { ...options, timeZone: zone });
  return Object.fromEntries(format.formatToParts(instant).map((part) => [part.type, part.value]));
}

/** The hero's date: weekday, day number and month in capitals, in the interface language. */
export function heroDate(instant: number, zone: string, language: string): { weekday: string; day: string; month: string } {
  const { weekday = '', day = '', month = '' } = parts(instant, zone, getDateLocaleFor(language), { weekday: 'long', day: 'numeric', month: 'long' });
  const locale = getDateLocaleFor(language);
  return { weekday: weekday.toLocaleUpperCase(locale), day, month: month.toLocaleUpperCase(locale) };
}

/** "19:00 – 20:30" with the locale's hour format. */
export function timeRange(start: number, end: number, zone: string, language: string): string {
  const format = new Intl.DateTimeFormat(getDateLocaleFor(language), { hour: '2-digit', minute: '2-digit', timeZone: zone });
  return `${format.format(start)} – ${format.format(end)}`;
}

/** French dates of the simple class pages, whatever the interface language: "lundi 14 décembre 2026". */
export function frenchDate(instant: number, zone: string, withYear: boolean): string {
  return new Intl.DateTimeFormat('fr-FR', {
    weekday: 'long',
    day: 'numeric',
    month: 'long',
    ...(withYear ? { year: 'numeric' } : {}),
    timeZone: zone,
  }).format(instant);
}
