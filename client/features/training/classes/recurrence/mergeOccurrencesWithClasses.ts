// The schedule of a window: a rule's occurrences, each replaced by the stored
// class that stands for it, plus the classes that stand for none. Dates are
// compared as local calendar days (and minutes) of the academy's zone. Every
// date is read once: a view merges thousands of classes.
import { DAY_MS, MINUTE_MS, instantOfText, wallAt } from './wallClock';
import type { ClassRecord, Occurrence, ScheduleItem, ScheduledClass } from './types';

/** An item with its date (the occurrence's start, else the class's scheduled date, else its new one) read. */
interface Entry {
  item: ScheduleItem;
  instant: number | undefined;
  day: number | undefined;
}

/** Map of maps: a key pair of numbers without building a text per item. */
class PairMap<T> {
  private readonly outer = new Map<number, Map<number, T>>();
  get(a: number, b: number): T | undefined {
    return this.outer.get(a)?.get(b);
  }
  set(a: number, b: number, value: T): void {
    let inner = this.outer.get(a);
    if (!inner) this.outer.set(a, (inner = new Map()));
    inner.set(b, value);
  }
  delete(a: number, b: number): void {
    this.outer.get(a)?.delete(b);
  }
  *values(): IterableIterator<T> {
    for (const inner of this.outer.values()) yield* inner.values();
  }
}

// Days and rule ids are numbers; a missing one is keyed apart from every real one.
const NONE = Number.NaN;
const keyOf = (value: number | null | undefined) => (value == null ? NONE : value);

/** A stored class as the schedule shows it, with its date read in one zone. */
interface ClassEntry extends Entry {
  zone: string;
  scheduled: boolean;
  minute: number | undefined;
}

// Class records come from the query cache, which replaces a record rather than
// changing it: each one is copied and its dates read once per zone, not on
// every merge.
const classEntries = new WeakMap<ClassRecord, ClassEntry>();

function classEntry(record: ClassRecord, zone: string): ClassEntry {
  const known = classEntries.get(record);
  if (known?.zone === zone) return known;
  const instant = instantOfText(record.original_date || record.actual_date, zone);
  const wall = instant === undefined ? undefined : wallAt(instant, zone);
  const made: ClassEntry = {
    item: { ...record, isJoined: true } as ScheduledClass,
    instant,
    day: wall === undefined ? undefined : Math.floor(wall / DAY_MS),
    minute: wall === undefined ? undefined : Math.floor(wall / MINUTE_MS),
    scheduled: Boolean(record.original_date),
    zone,
  };
  classEntries.set(record, made);
  return made;
}

export function mergeOccurrencesWithClasses(occurrences: readonly Occurrence[], classes: readonly ClassRecord[], zone: string): ScheduleItem[] {
  const entry = (item: ScheduleItem, text: string | null | undefined): Entry => {
    const instant = instantOfText(text, zone);
    return { item, instant, day: instant === undefined ? undefined : Math.floor(wallAt(instant, zone) / DAY_MS) };
  };

  // Rule classes by (rule, local day of the scheduled date); a later one replaces an earlier one.
  const ruleClasses = new PairMap<Entry>();
  const ruleClassOrder: Entry[] = [];
  // Rule classes without a readable scheduled date: shown, but standing for no occurrence.
  const undatedRuleClasses: Entry[] = [];
  // One-off classes by local minute of their scheduled date, first one first.
  const oneOffs = new Map<number, Entry[]>();
  const oneOffList: Entry[] = [];
  for (const record of classes) {
    const stored = classEntry(record, zone);
    if (record.recurrence_rule_id != null) {
      if (!stored.scheduled || stored.day === undefined) undatedRuleClasses.push(stored);
      else {
        ruleClasses.set(record.recurrence_rule_id, stored.day, stored);
        ruleClassOrder.push(stored);
      }
    } else {
      oneOffList.push(stored);
      const minute = stored.minute;
      if (!stored.scheduled || minute === undefined) continue;
      const list = oneOffs.get(minute);
      if (list) list.push(stored);
      else oneOffs.set(minute, [stored]);
    }
  }

  const used = new Set<Entry>();
  const entries: Entry[] = occurrences.map((occurrence) => {
    const own = entry(occurrence, occurrence.start_date);
    const ruleId = keyOf(occurrence.recurrence_rule_id);
    const stored = own.day === undefined ? undefined : ruleClasses.get(ruleId, own.day);
    if (stored && own.day !== undefined) {
      ruleClasses.delete(ruleId, own.day);
      used.add(stored);
      return stored;
    }
    if (own.instant !== undefined) {
      // A one-off class of the same academy, title (any case) and local minute stands in.
      const title = occurrence.title.toLowerCase();
      const oneOff = oneOffs.get(Math.floor(wallAt(own.instant, zone) / MINUTE_MS))?.find((e) => {
        const record = e.item as ScheduledClass;
        return !used.has(e) && record.academy_id === occurrence.academy_id && (record.title ?? '').toLowerCase() === title;
      });
      if (oneOff) {
        used.add(oneOff);
        return oneOff;
      }
    }
    return own;
  });
  for (const stored of oneOffList) if (!used.has(stored)) entries.push(stored);
  // The rule classes still indexed, in the order they came (a replaced one is not).
  const indexed = new Set(ruleClasses.values());
  for (const stored of ruleClassOrder) if (indexed.has(stored)) entries.push(stored);
  for (const stored of undatedRuleClasses) entries.push(stored);

  // One item per (rule or one-off class, local day); a stored class wins over an occurrence.
  const kept: Entry[] = [];
  const byRule = new PairMap<number>();
  const byOneOff = new Map<string, number>();
  for (const current of entries) {
    const item = current.item;
    const day = keyOf(current.day);
    const oneOffKey = item.isJoined && item.recurrence_rule_id == null ? `${item.id}|${day}` : undefined;
    const ruleId = keyOf(item.recurrence_rule_id);
    const at = oneOffKey === undefined ? byRule.get(ruleId, day) : byOneOff.get(oneOffKey);
    if (at === undefined) {
      if (oneOffKey === undefined) byRule.set(ruleId, day, kept.length);
      else byOneOff.set(oneOffKey, kept.length);
      kept.push(current);
    } else if (!kept[at]!.item.isJoined && item.isJoined) kept[at] = current;
  }
  return kept.sort((a, b) => (a.instant ?? Number.MAX_VALUE) - (b.instant ?? Number.MAX_VALUE)).map((e) => e.item);
}
