// Expanding a recurrence rule into the occurrences of a window, in the
// academy's time zone. The service expands the same way; the case table in
// testdata/recurrence-cases.json pins both.
//
// iCalendar's RRULE without set positions or exception dates: weeks start on
// Monday; by_day limits a daily rule and picks the weekdays of each week, month
// or year of the others; a monthly or yearly rule without by_day repeats the
// start's day (and month) and skips the months or years that lack it; the
// start is an instance only when it matches; count is counted from the start;
// until (inclusive) wins over count. Every class starts at the start's
// wall-clock time on its own local day.
import { DAY_MS, civilDate, dayNumber, formatDay, formatInstant, instantOf, momentInstant, parseMoment, wallAt, weekdayIndex } from './wallClock';
import type { Occurrence, RecurrenceRule } from './types';

const DAY_CODES = ['MO', 'TU', 'WE', 'TH', 'FR', 'SA', 'SU'];

/** One instance of a rule: its local day, its wall-clock start and its instant. */
export interface RuleInstance {
  day: number;
  wall: number;
  instant: number;
}

interface ReadRule {
  frequency: string;
  interval: number;
  startDay: number;
  timeOfDay: number;
  startInstant: number;
  byDay: number;
  until: number | undefined;
  count: number | undefined;
}

/** The by_day codes as a bit set (Monday bit 0); undefined when one is unknown. */
function dayBits(byDay: RecurrenceRule['by_day']): number | undefined {
  const codes: unknown = typeof byDay === 'string' ? JSON.parse(byDay) : byDay;
  if (codes === null || codes === undefined) return 0;
  if (!Array.isArray(codes)) return undefined;
  let bits = 0;
  for (const code of codes) {
    const index = DAY_CODES.indexOf(code as string);
    if (index < 0) return undefined;
    bits |= 1 << index;
  }
  return bits;
}

/** The rule's fields, or undefined when it schedules nothing or cannot be read. */
function readRule(rule: RecurrenceRule, zone: string): ReadRule | undefined {
  const start = parseMoment(rule.start_date);
  if (!start) return undefined;
  const startWall = start.kind === 'wall' ? start.wall : wallAt(start.instant, zone);
  const startInstant = instantOf(startWall, zone);
  if (!(rule.interval >= 1) || (rule.count != null && !(rule.count >= 1))) return undefined;
  let until: number | undefined;
  if (rule.until != null) {
    const moment = parseMoment(rule.until);
    if (!moment) return undefined;
    until = momentInstant(moment, zone);
    if (until < startInstant) return undefined;
  }
  const byDay = dayBits(rule.by_day);
  if (byDay === undefined) return undefined;
  const startDay = Math.floor(startWall / DAY_MS);
  return {
    frequency: String(rule.frequency).toLowerCase(),
    interval: Math.floor(rule.interval),
    startDay,
    timeOfDay: startWall - startDay * DAY_MS,
    startInstant,
    byDay,
    until,
    count: until === undefined && rule.count != null ? rule.count : undefined,
  };
}

/** Calls `visit` with the days period `k` schedules, in order; returns the period's first day. */
function periodDays(rule: ReadRule, k: number, visit: (day: number) => void): number | undefined {
  const step = k * rule.interval;
  const listed = (from: number, to: number) => {
    for (let day = from; day < to; day += 1) if ((rule.byDay >> weekdayIndex(day)) & 1) visit(day);
  };
  const [year, month, dayOfMonth] = civilDate(rule.startDay);
  switch (rule.frequency) {
    case 'daily': {
      const day = rule.startDay + step;
      if (rule.byDay === 0 || (rule.byDay >> weekdayIndex(day)) & 1) visit(day);
      return day;
    }
    case 'weekly': {
      const monday = rule.startDay - weekdayIndex(rule.startDay) + 7 * step;
      if (rule.byDay === 0) visit(rule.startDay + 7 * step);
      else listed(monday, monday + 7);
      return monday;
    }
    case 'monthly': {
      const months = year * 12 + (month - 1) + step;
      const y = Math.floor(months / 12);
      const m = (months % 12) + 1;
      const first = dayNumber(y, m, 1);
      const next = m === 12 ? dayNumber(y + 1, 1, 1) : dayNumber(y, m + 1, 1);
      if (rule.byDay !== 0) listed(first, next);
      else if (dayOfMonth <= next - first) visit(first + dayOfMonth - 1);
      return first;
    }
    case 'yearly': {
      const y = year + step;
      const first = dayNumber(y, 1, 1);
      if (rule.byDay !== 0) listed(first, dayNumber(y + 1, 1, 1));
      else {
        const day = dayNumber(y, month, dayOfMonth);
        if (civilDate(day)[2] === dayOfMonth) visit(day);
      }
      return first;
    }
    default:
      return undefined;
  }
}

// Nothing needs more periods: a yearly rule on 29 February with a large interval may skip centuries.
const MAX_PERIODS = 200_000;

/**
 * The rule's instances with an instant in [from, to], both ends included, in
 * order. Days well before the window are counted without being placed in time.
 */
export function ruleInstances(rule: RecurrenceRule, from: number, to: number, zone: string): RuleInstance[] {
  const read = readRule(rule, zone);
  const found: RuleInstance[] = [];
  if (!read || to < from) return found;
  const firstDay = Math.floor(wallAt(from, zone) / DAY_MS) - 1;
  const lastDay = Math.floor(wallAt(to, zone) / DAY_MS) + 1;
  const untilDay = read.until === undefined ? undefined : Math.floor(wallAt(read.until, zone) / DAY_MS) - 1;
  let emitted = 0;
  let done = false;
  const visit = (day: number) => {
    if (done || day < read.startDay) return;
    if (day >= firstDay || (untilDay !== undefined && day >= untilDay)) {
      const instant = instantOf(day * DAY_MS + read.timeOfDay, zone);
      if ((read.until !== undefined && instant > read.until) || instant > to) {
        done = true;
        return;
      }
      if (instant >= from) found.push({ day, wall: wallAt(instant, zone), instant });
    }
    emitted += 1;
    if (read.count !== undefined && emitted >= read.count) done = true;
  };
  for (let k = 0; k < MAX_PERIODS && !done; k += 1) {
    const periodStart = periodDays(read, k, visit);
    if (periodStart === undefined || periodStart > lastDay) break;
  }
  return found;
}

/**
 * The rule's occurrences starting in the window (both ends included), in the
 * academy's zone. A rule that cannot be read contributes none.
 */
export function expandRecurrenceRule(rule: RecurrenceRule, windowStart: Date, windowEnd: Date, zone: string): Occurrence[] {
  try {
    const duration = rule.duration_min ?? undefined;
    return ruleInstances(rule, windowStart.getTime(), windowEnd.getTime(), zone).map((instance) => ({
      occurrenceKey: `rule_${rule.id}_${formatDay(instance.day)}`,
      recurrence_rule_id: rule.id,
      title: rule.title || 'Cours',
      description: rule.description,
      start_date: formatInstant(instance.instant, zone),
      end_date: formatInstant(instance.instant + (duration ?? 0) * 60_000, zone),
      duration_min: duration ?? 60,
      academy_id: rule.academy_id,
      isJoined: false,
      recurrence_rule: rule,
    }));
  } catch {
    return [];
  }
}
