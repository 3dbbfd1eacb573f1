// The shared case table (the service runs it too), on devices in several zones:
// the academy's timetable must not depend on where the device is.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { RRule, type Options } from 'rrule';
// Outside the client: reached through the root alias like any other folder.
import table from '@/../testdata/recurrence-cases.json';
import { expandRecurrenceRule } from './expandRecurrenceRule';
import { DAY_MS, formatWall, instantOf, parseMoment, wallAt } from './wallClock';
import type { RecurrenceRule } from './types';

interface TableCase {
  name: string;
  zone: string;
  rule: RecurrenceRule;
  window: { start: string; end: string };
  expected: Array<{ local: string; utc: string }>;
}

const cases = table.cases as unknown as TableCase[];

function windowOf(c: TableCase): [Date, Date] {
  const read = (text: string) => {
    const moment = parseMoment(text);
    if (!moment) throw new Error(`bad window ${text}`);
    return new Date(moment.kind === 'instant' ? moment.instant : instantOf(moment.wall, c.zone));
  };
  return [read(c.window.start), read(c.window.end)];
}

const DEVICE_ZONES = ['Europe/Paris', 'America/Sao_Paulo', 'Asia/Tokyo', 'Pacific/Auckland', 'UTC'];

describe.each(DEVICE_ZONES)('the case table on a device in %s', (deviceZone) => {
  const previous = process.env.TZ;
  beforeAll(() => {
    process.env.TZ = deviceZone;
  });
  afterAll(() => {
    process.env.TZ = previous;
  });

  it('runs on that device zone', () => {
    const january = new Date(Date.UTC(2026, 0, 15)).getTimezoneOffset();
    const expected = { 'Europe/Paris': -60, 'America/Sao_Paulo': 180, 'Asia/Tokyo': -540, 'Pacific/Auckland': -780, UTC: 0 };
    expect(january).toBe(expected[deviceZone as keyof typeof expected]);
  });

  it.each(cases.map((c) => [c.name, c] as const))('%s', (_name, c) => {
    const [from, to] = windowOf(c);
    const occurrences = expandRecurrenceRule({ ...c.rule, id: 7 }, from, to, c.zone);
    expect(occurrences.map((o) => ({ local: o.start_date.slice(0, 19), utc: new Date(o.start_date).toISOString().replace('.000Z', 'Z') }))).toEqual(
      c.expected,
    );
    for (const o of occurrences) expect(o.occurrenceKey).toBe(`rule_7_${o.start_date.slice(0, 10)}`);
  });
});

describe('expandRecurrenceRule', () => {
  const rule: RecurrenceRule = { id: 3, academy_id: 1, frequency: 'weekly', interval: 1, start_date: '2026-03-02T19:00:00', by_day: ['MO'], duration_min: 90, title: 'Fundamentals' };
  const window: [Date, Date] = [new Date('2026-03-01T00:00:00Z'), new Date('2026-03-10T00:00:00Z')];

  it('builds occurrences with the rule’s title, length and end', () => {
    const [first] = expandRecurrenceRule(rule, ...window, 'Europe/Paris');
    expect(first).toMatchObject({
      occurrenceKey: 'rule_3_2026-03-02',
      recurrence_rule_id: 3,
      academy_id: 1,
      title: 'Fundamentals',
      start_date: '2026-03-02T19:00:00+01:00',
      end_date: '2026-03-02T20:30:00+01:00',
      duration_min: 90,
      isJoined: false,
      recurrence_rule: rule,
    });
  });

  it('falls back to "Cours", 60 minutes and an end equal to the start', () => {
    const [first] = expandRecurrenceRule({ ...rule, title: '', duration_min: null }, ...window, 'Europe/Paris');
    expect(first).toMatchObject({ title: 'Cours', duration_min: 60, end_date: first?.start_date });
  });

  it.each([
    ['a set position', { by_day: ['1MO'] }],
    ['an unknown frequency', { frequency: 'hourly' }],
    ['a malformed start', { start_date: 'soon' }],
    ['a malformed until', { until: 'later' }],
    ['days that are not a list', { by_day: '{"MO":1}' }],
  ])('gives nothing for %s', (_name, change) => {
    expect(expandRecurrenceRule({ ...rule, ...change } as RecurrenceRule, ...window, 'Europe/Paris')).toEqual([]);
  });

  it('gives nothing for an unknown zone', () => {
    expect(expandRecurrenceRule(rule, ...window, 'Europe/Atlantis')).toEqual([]);
  });

  it('reads days sent as a JSON text', () => {
    expect(expandRecurrenceRule({ ...rule, by_day: '["MO","WE"]' }, ...window, 'Europe/Paris')).toHaveLength(3);
  });
});

// rrule with "floating" times (the wall clock in UTC fields), placed in the
// zone afterwards, is the reference implementation of the RFC.
describe('agreement with rrule', () => {
  const FREQ: Record<string, number> = { daily: RRule.DAILY, weekly: RRule.WEEKLY, monthly: RRule.MONTHLY, yearly: RRule.YEARLY };
  const DAY = { MO: RRule.MO, TU: RRule.TU, WE: RRule.WE, TH: RRule.TH, FR: RRule.FR, SA: RRule.SA, SU: RRule.SU };

  it.each(cases.filter((c) => c.expected.length > 0).map((c) => [c.name, c] as const))('%s', (_name, c) => {
    const start = parseMoment(c.rule.start_date);
    if (start?.kind !== 'wall') throw new Error('wall-clock start expected');
    const until = c.rule.until ? parseMoment(c.rule.until) : undefined;
    const options: Partial<Options> = {
      freq: FREQ[String(c.rule.frequency).toLowerCase()],
      interval: c.rule.interval,
      dtstart: new Date(start.wall),
      wkst: RRule.MO,
      byweekday: Array.isArray(c.rule.by_day) && c.rule.by_day.length > 0 ? c.rule.by_day.map((d) => DAY[d as keyof typeof DAY]) : null,
      count: until ? null : (c.rule.count ?? null),
    };
    const [from, to] = windowOf(c);
    // Floating bounds one day wider, then the exact window on instants.
    const floating = new RRule(options).between(new Date(wallAt(from.getTime(), c.zone) - DAY_MS), new Date(wallAt(to.getTime(), c.zone) + DAY_MS), true);
    const untilInstant = until ? (until.kind === 'instant' ? until.instant : instantOf(until.wall, c.zone)) : Infinity;
    const got = floating
      .map((date) => instantOf(date.getTime(), c.zone))
      .filter((instant) => instant >= from.getTime() && instant <= to.getTime() && instant <= untilInstant)
      .map((instant) => ({ local: formatWall(wallAt(instant, c.zone)), utc: new Date(instant).toISOString().replace('.000Z', 'Z') }));
    expect(got).toEqual(c.expected);
  });
});
