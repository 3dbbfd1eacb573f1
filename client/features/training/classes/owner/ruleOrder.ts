import { DAY_ORDER, orderedDaysOfRule } from '@/features/training/classes/owner/ruleForm';
import type { RecurrenceRule } from '@/features/training/classes/recurrence/types';
import { DAY_MS, MINUTE_MS, instantOfText, wallAt } from '@/features/training/classes/recurrence/wallClock';

const frenchCollator = new Intl.Collator('fr');

/** A rule is active unless it has an end that is not in the future. */
export function isRuleActive(rule: Pick<RecurrenceRule, 'until'>, now: Date, zone: string): boolean {
  const until = instantOfText(rule.until, zone);
  return until === undefined || until > now.getTime();
}

/** Minutes after local midnight (in the zone) of the rule's start; undefined without a readable start. */
export function startMinutes(rule: RecurrenceRule, zone: string): number | undefined {
  const start = instantOfText(rule.start_date, zone);
  if (start === undefined) return undefined;
  const wall = wallAt(start, zone);
  return Math.floor((wall - Math.floor(wall / DAY_MS) * DAY_MS) / MINUTE_MS);
}

/** 0 for Monday … 6 for Sunday, from the rule's first weekday; undefined without weekdays. */
function firstWeekday(rule: RecurrenceRule): number | undefined {
  const first = orderedDaysOfRule(rule)[0];
  return first === undefined ? undefined : DAY_ORDER.indexOf(first);
}

const text = (value: unknown) => (typeof value === 'string' ? value : '');
const nested = (value: unknown, field: string) => (typeof value === 'object' && value !== null ? text((value as Record<string, unknown>)[field]) : '');

function professorName(rule: RecurrenceRule): string {
  const professor = rule.professor;
  const full = `${nested(professor, 'firstName')} ${nested(professor, 'lastName')}`.trim();
  return full || nested(professor, 'name');
}

/** Missing values go last whatever the direction. */
function compareMaybe(a: number | string | undefined, b: number | string | undefined, sign: number): number {
  if (a === undefined || b === undefined) return a === b ? 0 : a === undefined ? 1 : -1;
  if (typeof a === 'string' && typeof b === 'string') return sign * frenchCollator.compare(a, b);
  return sign * Math.sign((a as number) - (b as number));
}

function byWeekdayThenTime(a: RecurrenceRule, b: RecurrenceRule, zone: string): number {
  return compareMaybe(firstWeekday(a), firstWeekday(b), 1) || compareMaybe(startMinutes(a, zone), startMinutes(b, zone), 1);
}

export type RuleCardOrder = 'weekday' | 'alphabetical';

/** The cards' order: by first weekday (rules without days last) then start time, or by title. */
export function sortRuleCards(rules: readonly RecurrenceRule[], order: RuleCardOrder, zone: string): RecurrenceRule[] {
  const sorted = [...rules];
  return order === 'alphabetical'
    ? sorted.sort((a, b) => frenchCollator.compare(text(a.title), text(b.title)))
    : sorted.sort((a, b) => byWeekdayThenTime(a, b, zone));
}

export type RuleColumn = 'title' | 'sport' | 'recurrence' | 'time' | 'duration' | 'professor' | 'address' | 'status';
export interface RuleTableSort {
  column: RuleColumn;
  descending: boolean;
}

/** A click on a column sorts by it ascending; a second click reverses it. */
export function nextRuleTableSort(current: RuleTableSort | null, column: RuleColumn): RuleTableSort {
  return current?.column === column ? { column, descending: !current.descending } : { column, descending: false };
}

function columnValue(rule: RecurrenceRule, column: RuleColumn, now: Date, zone: string): number | string | undefined {
  switch (column) {
    case 'title':
      return text(rule.title);
    case 'sport':
      return nested(rule.sport, 'slug');
    case 'recurrence':
      return firstWeekday(rule);
    case 'time':
      return startMinutes(rule, zone);
    case 'duration':
      return typeof rule.duration_min === 'number' ? rule.duration_min : undefined;
    case 'professor':
      return professorName(rule);
    case 'address':
      return nested(rule.address, 'name');
    case 'status':
      return isRuleActive(rule, now, zone) ? 0 : 1;
  }
}

/** The desktop table's rows in the chosen column's order. */
export function sortRuleTable(rules: readonly RecurrenceRule[], sort: RuleTableSort, now: Date, zone: string): RecurrenceRule[] {
  const sign = sort.descending ? -1 : 1;
  const values = new Map(rules.map((rule) => [rule, columnValue(rule, sort.column, now, zone)]));
  // Rules on the same first weekday follow their start times, as on the cards.
  const tieBreak = (a: RecurrenceRule, b: RecurrenceRule) =>
    sort.column === 'recurrence' ? compareMaybe(startMinutes(a, zone), startMinutes(b, zone), sign) : 0;
  return [...rules].sort((a, b) => compareMaybe(values.get(a), values.get(b), sign) || tieBreak(a, b));
}
