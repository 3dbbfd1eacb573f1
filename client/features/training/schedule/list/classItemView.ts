// What a class row shows, worked out once from the item: times, status pill,
// title, people and counts.
import { getDateLocaleFor } from '@/core/i18n/dateFormat';
import type { Class, PersonSummary } from '@/features/training/classes/api/types';
import { effectiveEnd, effectiveStart, isOccurrence } from '@/features/training/classes/recurrence/scheduleItems';
import type { ScheduleItem } from '@/features/training/classes/recurrence/types';

export type StatusPill = { kind: 'canceled' | 'moved' | 'attended' | 'finished' } | { kind: 'sport'; name: string } | null;

export interface ClassItemView {
  start: number;
  end: number;
  /** The item's own title, or null for the "Class #…" fallback. */
  title: string | null;
  /** What the fallback title names: the class id, or null for an occurrence ("new"). */
  fallbackId: number | null;
  pill: StatusPill;
  /** The professors' names, or null when nobody teaches it yet. */
  professorNames: string | null;
  professor: PersonSummary | null;
  /** Who teaches it, when the record names them by id only. */
  professorId: number | null;
  assistants: PersonSummary[];
  enrolled: number;
  capacity: number | null;
  full: boolean;
  materials: number;
  videos: number;
  ruleId: number | null;
}

type Loose = Record<string, unknown>;

export function personName(person: PersonSummary | null | undefined): string {
  if (!person) return '';
  const first = person.firstName ?? person.first_name ?? '';
  const last = person.lastName ?? person.last_name ?? '';
  const full = `${first} ${last}`.trim();
  return full !== '' ? full : (person.name ?? '');
}

const asPerson = (value: unknown): PersonSummary | null =>
  typeof value === 'object' && value !== null && typeof (value as Loose).id === 'number' ? (value as PersonSummary) : null;
const people = (value: unknown): PersonSummary[] => (Array.isArray(value) ? value.flatMap((entry) => asPerson(entry) ?? []) : []);
const idOf = (value: unknown): number | null => (typeof value === 'number' && value > 0 ? value : null);
const count = (value: unknown): number => (typeof value === 'number' && Number.isFinite(value) && value > 0 ? value : 0);

/** A rule names its assistants by `userId` (older records by `id`). */
function ruleAssistants(value: unknown): PersonSummary[] {
  if (!Array.isArray(value)) return [];
  return people(value.map((entry) => (typeof entry === 'object' && entry !== null ? { ...(entry as Loose), id: (entry as Loose).userId ?? (entry as Loose).id } : entry)));
}

function pillOf(record: Class, ended: boolean): StatusPill {
  if (record.status === 'canceled') return { kind: 'canceled' };
  if (record.status === 'moved') return { kind: 'moved' };
  if (ended) return record.is_enrolled === true && record.enrollment_status === 'attended' ? { kind: 'attended' } : { kind: 'finished' };
  const sport = record.sport ?? (record.recurrence_rule as Loose | undefined)?.sport;
  const name = typeof sport === 'object' && sport !== null ? (sport as Loose).name : undefined;
  return typeof name === 'string' && name !== '' ? { kind: 'sport', name } : null;
}

export function classItemView(item: ScheduleItem, zone: string, now: number): ClassItemView {
  const start = effectiveStart(item, zone, new Date(now)).getTime();
  const end = effectiveEnd(item, zone, new Date(now)).getTime();
  const ended = end < now;
  if (isOccurrence(item)) {
    const rule = item.recurrence_rule as Loose;
    const professor = asPerson(rule.professor);
    const capacity = count(rule.max_capacity) || null;
    const sport = asPerson(rule.sport);
    return {
      start,
      end,
      title: item.title || null,
      fallbackId: null,
      pill: ended ? { kind: 'finished' } : sport?.name ? { kind: 'sport', name: sport.name } : null,
      professorNames: professor ? personName(professor) || null : null,
      professor,
      professorId: idOf(rule.professor_id) ?? professor?.id ?? null,
      assistants: ruleAssistants(rule.assistants),
      enrolled: 0,
      capacity,
      full: false,
      materials: 0,
      videos: 0,
      ruleId: item.recurrence_rule_id ?? null,
    };
  }
  const record = item as Class;
  const professors = people(record.professors);
  const professor = professors[0] ?? asPerson(record.professor) ?? asPerson((record.recurrence_rule as Loose | undefined)?.professor);
  const names = professors.length > 0 ? professors.map(personName).filter(Boolean).join(', ') : personName(professor);
  const enrolled = count(record.participants_count);
  const capacity = count(record.max_capacity) || null;
  return {
    start,
    end,
    title: record.title ? record.title : null,
    fallbackId: record.id,
    pill: pillOf(record, ended),
    professorNames: names !== '' ? names : null,
    professor,
    professorId: idOf(record.professor_id) ?? professor?.id ?? null,
    assistants: people(record.assistants),
    enrolled,
    capacity,
    full: capacity !== null && enrolled >= capacity,
    materials: count(record.materials_count) || (Array.isArray(record.materials) ? record.materials.length : 0),
    videos: Array.isArray(record.videos) ? record.videos.length : 0,
    ruleId: typeof record.recurrence_rule_id === 'number' ? record.recurrence_rule_id : null,
  };
}

/** Locale's hour and two-digit minutes, in the academy's zone. */
export function clockText(instant: number, zone: string, language: string): string {
  return new Intl.DateTimeFormat(getDateLocaleFor(language), { hour: 'numeric', minute: '2-digit', timeZone: zone }).format(instant);
}
