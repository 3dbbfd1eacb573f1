// The schedule of a window: a rule's occurrences, each replaced by the stored
// class that stands for it, plus the classes that stand for none. Dates are
// compared as local calendar days (and minutes) of the academy's zone.
import { DAY_MS, MINUTE_MS, instantOfText, wallAt } from './wallClock';
import type { ClassRecord, Occurrence, ScheduleItem, ScheduledClass } from './types';

const joined = (record: ClassRecord): ScheduledClass => ({ ...record, isJoined: true });

export function mergeOccurrencesWithClasses(occurrences: readonly Occurrence[], classes: readonly ClassRecord[], zone: string): ScheduleItem[] {
  const instants = new Map<string, number | undefined>();
  const instant = (text: string | null | undefined): number | undefined => {
    if (!text) return undefined;
    if (!instants.has(text)) instants.set(text, instantOfText(text, zone));
    return instants.get(text);
  };
  const dayOf = (text: string | null | undefined) => {
    const at = instant(text);
    return at === undefined ? undefined : Math.floor(wallAt(at, zone) / DAY_MS);
  };
  const minuteOf = (text: string | null | undefined) => {
    const at = instant(text);
    return at === undefined ? undefined : Math.floor(wallAt(at, zone) / MINUTE_MS);
  };

  // Rule classes by (rule, local day of the scheduled date); a later one replaces an earlier one.
  const ruleClasses = new Map<string, ClassRecord>();
  // Rule classes without a readable scheduled date: shown, but standing for no occurrence.
  const undatedRuleClasses: ClassRecord[] = [];
  // One-off classes by (academy, title in lower case, local minute), first one first.
  const oneOffs = new Map<string, ClassRecord[]>();
  const oneOffList: ClassRecord[] = [];
  for (const record of classes) {
    if (record.recurrence_rule_id != null) {
      const day = dayOf(record.original_date);
      if (day !== undefined) ruleClasses.set(`${record.recurrence_rule_id}|${day}`, record);
      else undatedRuleClasses.push(record);
    } else {
      oneOffList.push(record);
      const minute = minuteOf(record.original_date);
      if (minute === undefined) continue;
      const key = `${record.academy_id}|${(record.title ?? '').toLowerCase()}|${minute}`;
      const list = oneOffs.get(key);
      if (list) list.push(record);
      else oneOffs.set(key, [record]);
    }
  }

  const usedOneOffs = new Set<ClassRecord>();
  const items: ScheduleItem[] = occurrences.map((occurrence) => {
    const ruleKey = `${occurrence.recurrence_rule_id}|${dayOf(occurrence.start_date)}`;
    const stored = ruleClasses.get(ruleKey);
    if (stored) {
      ruleClasses.delete(ruleKey);
      return joined(stored);
    }
    const oneOffKey = `${occurrence.academy_id}|${occurrence.title.toLowerCase()}|${minuteOf(occurrence.start_date)}`;
    const oneOff = oneOffs.get(oneOffKey)?.find((record) => !usedOneOffs.has(record));
    if (oneOff) {
      usedOneOffs.add(oneOff);
      return joined(oneOff);
    }
    return occurrence;
  });
  for (const record of oneOffList) if (!usedOneOffs.has(record)) items.push(joined(record));
  for (const record of ruleClasses.values()) items.push(joined(record));
  for (const record of undatedRuleClasses) items.push(joined(record));

  // One item per (rule or one-off class, local day); a stored class wins over an occurrence.
  const dateOf = (item: ScheduleItem) => (item.isJoined ? (item.original_date ?? item.actual_date) : item.start_date);
  const unique = new Map<string, ScheduleItem>();
  for (const item of items) {
    const owner = item.isJoined && item.recurrence_rule_id == null ? `manual-${item.id}` : String(item.recurrence_rule_id);
    const key = `${owner}|${dayOf(dateOf(item))}`;
    const first = unique.get(key);
    if (!first || (!first.isJoined && item.isJoined)) unique.set(key, item);
  }
  const order = (item: ScheduleItem) => instant(dateOf(item)) ?? Infinity;
  return [...unique.values()].sort((a, b) => order(a) - order(b));
}
