// Times the schedule's expansion and merge on a busy academy: 50 rules (most
// weekly, some daily, monthly and yearly, started four weeks back) over six
// weeks, merged with 2,000 one-off classes, a tenth of which stand in for an
// occurrence. Beside it, rrule alone expanding the same rules with floating
// times (no zone placing, no occurrence records, no merge).
import { createRequire } from 'node:module';
import { loadavg } from 'node:os';
import { join } from 'node:path';
import { expandRecurrenceRule } from '../../client/features/training/classes/recurrence/expandRecurrenceRule';
import { mergeOccurrencesWithClasses } from '../../client/features/training/classes/recurrence/mergeOccurrencesWithClasses';
import type { ClassRecord, RecurrenceRule } from '../../client/features/training/classes/recurrence/types';

const clientRoot = join(import.meta.dirname, '../../client');
const { RRule } = createRequire(join(clientRoot, 'package.json'))('rrule') as typeof import('rrule');

const RUNS = Number(process.env.RUNS ?? 200);
const ZONE = process.env.ZONE ?? 'Europe/Paris';
const DAYS = ['MO', 'TU', 'WE', 'TH', 'FR', 'SA', 'SU'] as const;

// A fixed pseudo-random sequence: every run measures the same data.
let seed = 42;
const random = () => ((seed = (seed * 1103515245 + 12345) % 2 ** 31) / 2 ** 31);
const pick = <T>(list: readonly T[]): T => list[Math.floor(random() * list.length)]!;
const pad = (n: number) => String(n).padStart(2, '0');

const windowStart = new Date('2026-12-14T00:00:00Z');
const windowEnd = new Date(windowStart.getTime() + 42 * 86_400_000);
const ruleStart = '2026-11-16';

const rules: RecurrenceRule[] = Array.from({ length: 50 }, (_, index) => {
  const kind = index < 40 ? 'weekly' : pick(['daily', 'monthly', 'yearly'] as const);
  const days = kind === 'weekly' || kind === 'daily' ? [...new Set([pick(DAYS), pick(DAYS), pick(DAYS)])] : [];
  return {
    id: index + 1,
    academy_id: 1,
    title: `Class ${index + 1}`,
    frequency: kind,
    interval: index % 10 === 0 ? 2 : 1,
    start_date: `${ruleStart}T${pad(6 + Math.floor(random() * 15))}:${pick(['00', '15', '30', '45'])}:00`,
    by_day: kind === 'daily' && random() < 0.5 ? [] : days,
    count: index % 7 === 0 ? 30 : null,
    duration_min: pick([45, 60, 90, 120]),
  };
});

function oneOffClasses(standIns: Array<{ title: string; start: string }>): ClassRecord[] {
  return Array.from({ length: 2000 }, (_, index) => {
    const standIn = index % 10 === 0 ? standIns[(index / 10) % standIns.length] : undefined;
    if (standIn) return { id: index + 1, academy_id: 1, title: standIn.title.toUpperCase(), original_date: standIn.start, status: 'normal' };
    const at = new Date(windowStart.getTime() + Math.floor(random() * 42 * 96) * 900_000);
    return { id: index + 1, academy_id: 1, title: `One-off ${index}`, original_date: at.toISOString(), status: 'normal', duration_min: 60 };
  });
}

function expandAll() {
  return rules.flatMap((rule) => expandRecurrenceRule(rule, windowStart, windowEnd, ZONE));
}

const FREQ = { daily: RRule.DAILY, weekly: RRule.WEEKLY, monthly: RRule.MONTHLY, yearly: RRule.YEARLY };
const DAY = { MO: RRule.MO, TU: RRule.TU, WE: RRule.WE, TH: RRule.TH, FR: RRule.FR, SA: RRule.SA, SU: RRule.SU };

// rrule with floating times: the wall clock in UTC fields, as its notes advise.
function rruleAll() {
  const from = new Date(windowStart.getTime() - 86_400_000);
  const to = new Date(windowEnd.getTime() + 86_400_000);
  return rules.flatMap((rule) => {
    const days = Array.isArray(rule.by_day) ? rule.by_day : [];
    return new RRule({
      freq: FREQ[rule.frequency as keyof typeof FREQ],
      interval: rule.interval,
      dtstart: new Date(`${rule.start_date}Z`),
      wkst: RRule.MO,
      byweekday: days.length > 0 ? days.map((d) => DAY[d as keyof typeof DAY]) : null,
      count: rule.count ?? null,
    }).between(from, to, true);
  });
}

interface Figures {
  first: number;
  median: number;
  p90: number;
  cpuMedian: number;
}

/** Wall-clock figures, and the process's CPU time per run (less hurt by other work on the machine). */
function time(run: () => unknown): Figures {
  const samples: number[] = [];
  const cpu: number[] = [];
  for (let i = 0; i < RUNS; i += 1) {
    const cpuStart = process.cpuUsage();
    const start = performance.now();
    run();
    samples.push(performance.now() - start);
    const used = process.cpuUsage(cpuStart);
    cpu.push((used.user + used.system) / 1000);
  }
  const first = samples[0]!;
  const middle = (list: number[]) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)]!;
  const sorted = [...samples].sort((a, b) => a - b);
  return { first, median: middle(samples), p90: sorted[Math.floor(sorted.length * 0.9)]!, cpuMedian: middle(cpu) };
}

const warmOccurrences = expandAll();
const classes = oneOffClasses(warmOccurrences.map((o) => ({ title: o.title, start: o.start_date })));
const merged = mergeOccurrencesWithClasses(warmOccurrences, classes, ZONE);
const rruleCount = rruleAll().length;

const ms = (value: number) => `${value.toFixed(2)} ms`;
const row = (name: string, figures: Figures) =>
  `| ${name} | ${ms(figures.median)} | ${ms(figures.p90)} | ${ms(figures.cpuMedian)} | ${ms(figures.first)} |`;

const load = loadavg()[0]!.toFixed(1);
const ours = time(() => mergeOccurrencesWithClasses(expandAll(), classes, ZONE));
const expandOnly = time(expandAll);
const mergeOnly = time(() => mergeOccurrencesWithClasses(warmOccurrences, classes, ZONE));
const plain = time(rruleAll);

console.log(`${rules.length} rules in ${ZONE}, window ${windowStart.toISOString().slice(0, 10)} + 42 days, ${classes.length} one-off classes`);
console.log(`${warmOccurrences.length} occurrences (rrule: ${rruleCount} floating dates, one day wider), ${merged.length} items after the merge; ${RUNS} runs each, Node ${process.version}, 1-minute load average ${load}\n`);
console.log('| work | median | p90 | median CPU time | first run |');
console.log('|---|---|---|---|---|');
console.log(row('expand 50 rules + merge 2,000 classes', ours));
console.log(row('expand 50 rules (occurrence records)', expandOnly));
console.log(row('merge alone', mergeOnly));
console.log(row('rrule 2.8 alone, same rules (floating dates)', plain));
