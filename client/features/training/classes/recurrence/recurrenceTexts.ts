// The texts that describe a rule's rhythm (rule cards, the desktop table,
// product screens). The joining words are fixed French or English, as owners
// have always read them; units and day names come from the catalogue.
import { i18n, translate } from '@/core/i18n/i18n';
import { parseMoment, wallAt, formatDay, DAY_MS } from './wallClock';
import type { RecurrenceRule } from './types';

const UNIT_KEYS: Record<string, string> = {
  daily: 'common:recurrence.frequency.daily',
  weekly: 'common:recurrence.frequency.weekly',
  monthly: 'common:recurrence.frequency.monthly',
  yearly: 'common:recurrence.frequency.yearly',
};

const DAY_KEYS: Record<string, string> = {
  MO: 'common:recurrence.days.MO',
  TU: 'common:recurrence.days.TU',
  WE: 'common:recurrence.days.WE',
  TH: 'common:recurrence.days.TH',
  FR: 'common:recurrence.days.FR',
  SA: 'common:recurrence.days.SA',
  SU: 'common:recurrence.days.SU',
};

const isFrench = () => i18n.language === 'fr' || i18n.language?.startsWith('fr-');

function dayCodes(rule: RecurrenceRule): string[] {
  let codes: unknown = rule.by_day;
  if (typeof codes === 'string') {
    try {
      codes = JSON.parse(codes);
    } catch {
      return [];
    }
  }
  return Array.isArray(codes) ? codes.filter((code): code is string => typeof code === 'string' && code in DAY_KEYS) : [];
}

const dayNames = (rule: RecurrenceRule) => dayCodes(rule).map((code) => translate(DAY_KEYS[code]!));

/** "a, b and c" with the given last joiner. */
function joinList(items: string[], and: string): string {
  if (items.length <= 1) return items.join('');
  return `${items.slice(0, -1).join(', ')} ${and} ${items[items.length - 1]}`;
}

/** "Every 2 weeks on Monday and Wednesday" / "Toutes les 2 semaines les lundi et mercredi". */
export function formatRecurrencePattern(rule: RecurrenceRule): string {
  const frequency = String(rule.frequency ?? '').toLowerCase();
  const unitKey = UNIT_KEYS[frequency];
  if (!unitKey) return '';
  const unit = translate(unitKey);
  const interval = rule.interval;
  const days = frequency === 'weekly' ? dayNames(rule) : [];
  const parts: string[] = [];
  if (isFrench()) {
    const opening = frequency === 'weekly' || frequency === 'yearly' ? 'Toutes les' : 'Tous les';
    const units = frequency === 'monthly' ? unit : `${unit}s`;
    parts.push(interval === 1 ? `${opening} ${units}` : `${opening} ${interval} ${units}`);
    if (days.length === 1) parts.push(`le ${days[0]}`);
    else if (days.length > 1) parts.push(`les ${joinList(days, 'et')}`);
  } else {
    parts.push(interval === 1 ? `Every ${unit}` : `Every ${interval} ${unit}s`);
    if (days.length > 0) parts.push(`on ${joinList(days, 'and')}`);
  }
  return parts.join(' ');
}

/** Days as three letters: "Mon, Wed". */
function shortDays(rule: RecurrenceRule): string {
  return dayNames(rule)
    .map((name) => name.slice(0, 1).toUpperCase() + name.slice(1, 3))
    .join(', ');
}

/** "dd/MM/yyyy" in French, "MM/dd/yyyy" otherwise, of the until date in the zone. */
function untilDate(until: string, zone: string): string | undefined {
  const moment = parseMoment(until);
  const parsed = moment ? undefined : Date.parse(until);
  if (!moment && (parsed === undefined || Number.isNaN(parsed))) return undefined;
  const wall = moment ? (moment.kind === 'wall' ? moment.wall : wallAt(moment.instant, zone)) : wallAt(parsed!, zone);
  const [year, month, day] = formatDay(Math.floor(wall / DAY_MS)).split('-');
  return isFrench() ? `${day}/${month}/${year}` : `${month}/${day}/${year}`;
}

/** "Mon, Wed • 60 min • Until 06/30/2026" (the until date read in the academy's zone). */
export function formatRecurrenceSummary(rule: RecurrenceRule, zone: string): string {
  const parts: string[] = [];
  if (String(rule.frequency ?? '').toLowerCase() === 'weekly') {
    const days = shortDays(rule);
    if (days) parts.push(days);
  }
  if (rule.duration_min != null) parts.push(`${rule.duration_min} min`);
  const until = rule.until ? untilDate(rule.until, zone) : undefined;
  if (until) parts.push(translate('common:recurrence.pattern.until', { date: until }));
  else if (rule.count != null) parts.push(translate('common:recurrence.pattern.classes', { count: rule.count }));
  return parts.join(' • ');
}

/** The desktop table's short form: "Mon, Wed", "Daily", "Every 2 mo" … */
export function formatShortRecurrence(rule: RecurrenceRule): string {
  const count = rule.interval;
  switch (String(rule.frequency ?? '').toLowerCase()) {
    case 'weekly':
      return shortDays(rule);
    case 'daily':
      return count === 1 ? translate('common:recurrence.short.daily') : translate('common:recurrence.short.everyXDays', { count });
    case 'monthly':
      return count === 1 ? translate('common:recurrence.short.monthly') : translate('common:recurrence.short.everyXMonths', { count });
    case 'yearly':
      return count === 1 ? translate('common:recurrence.short.yearly') : translate('common:recurrence.short.everyXYears', { count });
    default:
      return '';
  }
}
