import { describe, expect, it } from 'vitest';
import type { AttendanceStatus } from '@/features/training/api/attendanceApi';
import { countdownText, secondsLeft } from '@/features/training/attendance/countdown';
import { tokenOfPayload } from '@/features/training/attendance/scanPayload';
import { marksToSave, sheetCounts } from '@/features/training/attendance/sheetCounts';
import { refusalText } from '@/features/training/attendance/validationMessage';

const marks = (entries: [number, AttendanceStatus][]) => new Map(entries);

describe('sheet counts', () => {
  it.each([
    ['two records among five students', [1, 2, 3, 4, 5], marks([[1, 'attended'], [2, 'absent']]), { present: 1, absent: 1, notMarked: 3, total: 5 }],
    ['nobody marked', [1, 2], marks([]), { present: 0, absent: 0, notMarked: 2, total: 2 }],
    ['everybody marked', [1, 2], marks([[1, 'absent'], [2, 'attended']]), { present: 1, absent: 1, notMarked: 0, total: 2 }],
    // Marks of students who left the class are not counted: never a negative "not marked".
    ['marks of students no longer enrolled', [1], marks([[1, 'attended'], [7, 'attended'], [8, 'absent']]), { present: 1, absent: 0, notMarked: 0, total: 1 }],
    ['a student listed twice', [1, 1, 2], marks([[1, 'attended']]), { present: 1, absent: 0, notMarked: 1, total: 2 }],
    ['no students', [], marks([[3, 'absent']]), { present: 0, absent: 0, notMarked: 0, total: 0 }],
  ])('%s', (_label, ids, given, expected) => {
    expect(sheetCounts(ids, given)).toEqual(expected);
  });

  it('all present then one absent saves one absent and the others attended, enrolled students only', () => {
    const all = new Map<number, AttendanceStatus>([10, 11, 12].map((id) => [id, 'attended']));
    all.set(11, 'absent');
    all.set(99, 'attended');
    expect(marksToSave([10, 11, 12, 13], all)).toEqual([
      { studentId: 10, status: 'attended' },
      { studentId: 11, status: 'absent' },
      { studentId: 12, status: 'attended' },
    ]);
  });
});

describe('refused check-in texts', () => {
  const errors = (name: string) => ({ key: `classes:qrAttendance.errors.${name}` });
  it.each([
    ['QR code not found', undefined, errors('invalidOrExpired')],
    ['Code introuvable', undefined, errors('invalidOrExpired')],
    ['This QR code has expired', undefined, errors('expired')],
    ['Ce code a EXPIRÉ', undefined, errors('expired')],
    ['You are not enrolled in this class', undefined, errors('notEnrolled')],
    ["Vous n'êtes pas inscrit", undefined, errors('notEnrolled')],
    ['Attendance already recorded', undefined, errors('alreadyValidated')],
    ['Présence DÉJÀ validée', undefined, errors('alreadyValidated')],
    ['Outside the check-in window', undefined, errors('outsideWindow')],
    ['Hors de la fenêtre', undefined, errors('outsideWindow')],
    ['Pas le temps', undefined, errors('outsideWindow')],
    ['Enrollment canceled', undefined, errors('enrollmentCanceled')],
    ['Inscription annulée', undefined, errors('enrollmentCanceled')],
    ['Inscrit, mais séance annulée', undefined, errors('notEnrolled')],
    ['Séance annulée', undefined, errors('enrollmentCanceled')],
    // The first matching row wins: "expired" comes before "already".
    ['already expired', undefined, errors('expired')],
    ['Something odd', undefined, { message: 'Something odd' }],
    ['', undefined, { key: 'common:errors.generic' }],
    [undefined, undefined, { key: 'common:errors.generic' }],
    // The stable code decides over the words.
    ['already expired', 'already_validated', errors('alreadyValidated')],
    ['whatever', 'class_canceled', errors('enrollmentCanceled')],
    ['whatever', 'outside_window', errors('outsideWindow')],
    ['Code not found', 'some_new_code', errors('invalidOrExpired')],
  ])('%j with code %j', (message, code, expected) => {
    expect(refusalText(message, code)).toEqual(expected);
  });
});

describe('scanned payloads', () => {
  const token44 = 'AQAAAAcAAAAAZ3c7-t_9abcdefghijklmnopqrstuvwx';
  const token43 = token44.slice(0, 43);
  it.each([
    ['the validation link', `https://app.example.com/validate-attendance?token=${token44}`, token44],
    ['the link with more parameters', `https://app.example.com/validate-attendance?token=${token44}&lang=fr`, token44],
    ['any URL with a token parameter', `https://other.example/x?a=1&token=abc`, 'abc'],
    ['a bare 44-character token', token44, token44],
    ['a bare 43-character token', token43, token43],
    ['a bare token with spaces around', `  ${token44}\n`, token44],
    ['a 42-character string', token44.slice(0, 42), null],
    ['a 45-character string', `${token44}A`, null],
    ['a token with a character outside the alphabet', `${token43.slice(0, 42)}+=`, null],
    ['a URL without a token', 'https://app.example.com/validate-attendance', null],
    ['plain text', 'hello', null],
    ['empty', '', null],
  ])('%s', (_label, payload, expected) => {
    expect(tokenOfPayload(payload)).toBe(expected);
  });
});

describe('countdown against the service clock', () => {
  const now = Date.parse('2027-01-15T08:00:00.000Z');
  const inSeconds = (s: number) => new Date(now + s * 1000).toISOString();
  it.each([
    ['90 s left reads 1:30', inSeconds(90), now, 0, '1:30'],
    ['a second later 1:29', inSeconds(90), now + 1000, 0, '1:29'],
    ['the service 30 s ahead', inSeconds(90), now, 30_000, '1:00'],
    ['the service 15 s behind', inSeconds(90), now, -15_000, '1:45'],
    ['5 s left', inSeconds(5), now, 0, '0:05'],
    ['past expiry stays at 0', inSeconds(-10), now, 0, '0:00'],
    ['ten minutes', inSeconds(600), now, 0, '10:00'],
  ])('%s', (_label, expiresAt, localNow, offset, text) => {
    expect(countdownText(secondsLeft(expiresAt, localNow, offset))).toBe(text);
  });

  it('reads --:-- before the first tick and 0 for an unreadable expiry', () => {
    expect(countdownText(null)).toBe('--:--');
    expect(secondsLeft('not a date', now, 0)).toBe(0);
  });
});
