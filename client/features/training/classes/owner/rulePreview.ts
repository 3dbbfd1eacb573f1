import { buildRulePayload } from '@/features/training/classes/owner/rulePayload';
import type { RuleFormValues } from '@/features/training/classes/owner/ruleForm';
import { expandRecurrenceRule } from '@/features/training/classes/recurrence/expandRecurrenceRule';
import type { Occurrence } from '@/features/training/classes/recurrence/types';
import { instantOf, instantOfText, wallAt } from '@/features/training/classes/recurrence/wallClock';

export const PREVIEW_LIMIT = 200;

/** The calendar's first weekday: Sunday (0) in English, Monday (1) otherwise. */
export function previewWeekStart(language: string): 0 | 1 {
  return language === 'en' || language.startsWith('en-') ? 0 : 1;
}

/** A wall-clock time some months later (JavaScript's month arithmetic: 31 August + 6 months is 3 March). */
function addMonths(wall: number, months: number): number {
  const date = new Date(wall);
  date.setUTCMonth(date.getUTCMonth() + months);
  return date.getTime();
}

/**
 * The occurrences the preview calendar shows: from the rule's start to the
 * later of the displayed month's first day plus two months and the start plus
 * six months, at most the first 200. `month` is 1–12, read in the academy's zone.
 */
export function previewOccurrences(values: RuleFormValues, year: number, month: number, zone: string): Occurrence[] {
  const start = instantOfText(values.startDate, zone);
  if (start === undefined) return [];
  const rule = buildRulePayload(values, zone);
  const monthEnd = instantOf(addMonths(Date.UTC(year, month - 1, 1), 2), zone);
  const startEnd = instantOf(addMonths(wallAt(start, zone), 6), zone);
  return expandRecurrenceRule({ ...rule }, new Date(start), new Date(Math.max(monthEnd, startEnd)), zone).slice(0, PREVIEW_LIMIT);
}

/** A preview cell's title: at most six characters, then "..."; empty titles get the untitled text from the catalogue. */
export function previewTitle(title: string): string | undefined {
  if (title === '') return undefined;
  return title.length <= 6 ? title : `${title.slice(0, 6)}...`;
}
