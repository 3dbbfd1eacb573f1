import type { DayOfWeek, Frequency, RecurrenceRule } from '@/features/training/classes/recurrence/types';
import { DAY_MS, formatDay, instantOfText, wallAt } from '@/features/training/classes/recurrence/wallClock';

export type EndMode = 'until' | 'count' | 'never';

/** What the rule form holds while it is edited. */
export interface RuleFormValues {
  title: string;
  description: string;
  frequency: Frequency;
  /** Null while the field is empty; it goes back to 1 when it loses focus. */
  interval: number | null;
  /** The first class's start, an ISO instant; null when cleared. */
  startDate: string | null;
  /** Null while the field is empty; it goes back to 90 when it loses focus. */
  durationMin: number | null;
  byDay: DayOfWeek[];
  maxCapacity: number | null;
  professorId: number | null;
  assistantIds: number[];
  addressId: number | null;
  requiredMaterials: string[];
  difficulty: string | null;
  needSubscription: boolean;
  sportId: number | null;
  endMode: EndMode;
  /** The last day with classes, "yyyy-MM-dd" in the academy's zone. */
  untilDay: string | null;
  count: number | null;
}

export const DAY_ORDER: readonly DayOfWeek[] = ['MO', 'TU', 'WE', 'TH', 'FR', 'SA', 'SU'];
const FREQUENCIES: readonly Frequency[] = ['daily', 'weekly', 'monthly', 'yearly'];
export const DEFAULT_INTERVAL = 1;
export const DEFAULT_DURATION_MIN = 90;

/** The selected weekdays, Monday to Sunday, each once; unknown codes dropped. */
export function orderedDays(days: readonly string[]): DayOfWeek[] {
  return DAY_ORDER.filter((day) => days.includes(day));
}

/** A rule's weekdays in week order; `by_day` is a list or the JSON text of one. */
export function orderedDaysOfRule(rule: Pick<RecurrenceRule, 'by_day'>): DayOfWeek[] {
  const byDay = rule.by_day;
  if (Array.isArray(byDay)) return orderedDays(byDay);
  if (typeof byDay !== 'string') return [];
  try {
    const parsed: unknown = JSON.parse(byDay);
    return Array.isArray(parsed) ? orderedDays(parsed.filter((day): day is string => typeof day === 'string')) : [];
  } catch {
    return [];
  }
}

/** The end mode an existing rule's fields imply. */
export function endModeOf(rule: Pick<RecurrenceRule, 'until' | 'count'>): EndMode {
  if (rule.until) return 'until';
  if (rule.count !== null && rule.count !== undefined) return 'count';
  return 'never';
}

/** The local day, in the zone, of an instant's text. */
export function localDayOf(text: string | null | undefined, zone: string): string | null {
  const instant = instantOfText(text, zone);
  return instant === undefined ? null : formatDay(Math.floor(wallAt(instant, zone) / DAY_MS));
}

const numberOr = (value: unknown, fallback: number | null) => (typeof value === 'number' && Number.isFinite(value) ? value : fallback);

/** The form's first values: the defaults for a new rule, or the rule's own fields. */
export function initialRuleForm(rule: RecurrenceRule | null, now: Date, zone: string): RuleFormValues {
  if (!rule) {
    return {
      title: '',
      description: '',
      frequency: 'weekly',
      interval: DEFAULT_INTERVAL,
      startDate: now.toISOString(),
      durationMin: DEFAULT_DURATION_MIN,
      byDay: [],
      maxCapacity: null,
      professorId: null,
      assistantIds: [],
      addressId: null,
      requiredMaterials: [],
      difficulty: null,
      needSubscription: false,
      sportId: null,
      endMode: 'until',
      untilDay: null,
      count: null,
    };
  }
  const frequency = String(rule.frequency).toLowerCase() as Frequency;
  const start = instantOfText(rule.start_date, zone);
  const assistants = Array.isArray(rule.assistant_ids)
    ? rule.assistant_ids
    : Array.isArray(rule.assistants)
      ? (rule.assistants as { userId?: number; id?: number }[]).map((assistant) => assistant.userId ?? assistant.id)
      : [];
  return {
    title: typeof rule.title === 'string' ? rule.title : '',
    description: typeof rule.description === 'string' ? rule.description : '',
    frequency: FREQUENCIES.includes(frequency) ? frequency : 'weekly',
    interval: numberOr(rule.interval, DEFAULT_INTERVAL),
    startDate: start === undefined ? null : new Date(start).toISOString(),
    durationMin: numberOr(rule.duration_min, DEFAULT_DURATION_MIN),
    byDay: orderedDaysOfRule(rule),
    maxCapacity: numberOr(rule.max_capacity, null),
    professorId: numberOr(rule.professor_id, null),
    assistantIds: assistants.filter((id): id is number => typeof id === 'number'),
    addressId: numberOr(rule.address_id, null),
    requiredMaterials: Array.isArray(rule.required_materials) ? rule.required_materials.filter((m): m is string => typeof m === 'string') : [],
    difficulty: typeof rule.difficulty === 'string' && rule.difficulty !== '' ? rule.difficulty : null,
    needSubscription: rule.need_subscription === true,
    sportId: numberOr(rule.sport_id, null),
    endMode: endModeOf(rule),
    untilDay: localDayOf(rule.until, zone),
    count: numberOr(rule.count, null),
  };
}

/** The integer a numeric field's text parses to, or null while it does not parse. */
export function parseWholeNumber(text: string): number | null {
  const value = Number.parseInt(text, 10);
  return Number.isNaN(value) ? null : value;
}

const UNITS: Record<Frequency, string> = { daily: 'day', weekly: 'week', monthly: 'month', yearly: 'year' };

/** The interval help's unit, singular for an interval of 1; the form shows `classes:form.frequency.<unit>`. */
export function intervalUnit(frequency: Frequency, interval: number | null): string {
  const unit = UNITS[frequency];
  return (interval ?? DEFAULT_INTERVAL) === 1 ? unit : `${unit}s`;
}
