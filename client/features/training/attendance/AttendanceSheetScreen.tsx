import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate, useSearchParams } from 'react-router';
import { isApiError } from '@/core/api/apiError';
import { useActiveAcademyId } from '@/core/stores/profileSelectors';
import { confirmDialog } from '@/core/ui/alertStore';
import { Button, IconButton } from '@/core/ui/Button';
import { useCloseModal } from '@/core/ui/ModalRoute';
import { showToast } from '@/core/ui/toastStore';
import { useEscapeKey } from '@/core/ui/useEscapeKey';
import type { AttendanceStatus } from '@/features/training/api/attendanceApi';
import { useMarkMany } from '@/features/training/api/attendanceHooks';
import { classQuery } from '@/features/training/classes/api/classQueries';
import { attendanceByStudent, fullName, studentsOf } from '@/features/training/classes/page/classPageData';
import { UserAvatar } from '@/features/training/components/UserAvatar';
import { marksToSave, sheetCounts } from '@/features/training/attendance/sheetCounts';
import './attendance.css';

const key = (name: string) => `classes:attendanceModal.${name}`;
const CLOSE_AFTER_SAVE_MS = 1000;
const positive = (text: string | null) => {
  const value = Number(text);
  return Number.isInteger(value) && value > 0 ? value : 0;
};

/** The attendance sheet of one class: who came, marked by hand and saved at once. */
export function AttendanceSheetScreen() {
  const { t } = useTranslation();
  const [params] = useSearchParams();
  const navigate = useNavigate();
  const close = useCloseModal();
  const activeAcademyId = useActiveAcademyId();
  const classId = positive(params.get('classId'));
  const academyId = positive(params.get('academyId')) || activeAcademyId || 0;
  const loaded = useQuery({ ...classQuery(academyId, classId), refetchOnMount: 'always' });
  const save = useMarkMany();
  const [edits, setEdits] = useState<Map<number, AttendanceStatus>>(new Map());
  useEscapeKey(close);

  const header = (title: string) => (
    <header className="at-header">
      <IconButton icon="close" label={t('common:buttons.close')} onClick={close} data-testid="attendance-close" />
      <h1>{title}</h1>
    </header>
  );

  if (loaded.isPending && classId > 0 && academyId > 0) {
    return <div className="at-screen">{header(t(key('loading')))}</div>;
  }
  const record = loaded.data;
  if (!record) {
    return (
      <div className="at-screen" data-testid="attendance-error">
        {header(t(key('error')))}
        <div className="at-centered">
          <p>{t(key('errors.loadFailed'))}</p>
          <Button variant="outline" onClick={close} autoFocus>
            {t(key('buttons.back'))}
          </Button>
        </div>
      </div>
    );
  }

  const title = typeof record.title === 'string' && record.title !== '' ? record.title : 'Cours';
  const students = studentsOf(record);
  const ids = students.map((student) => student.id);
  const marks = new Map<number, AttendanceStatus>();
  for (const [id, status] of attendanceByStudent(record)) {
    if (status === 'attended' || status === 'absent') marks.set(id, status);
  }
  for (const [id, status] of edits) marks.set(id, status);
  const counts = sheetCounts(ids, marks);
  const toSave = marksToSave(ids, marks);

  const setMark = (id: number, status: AttendanceStatus) => setEdits((current) => new Map(current).set(id, status));
  const markAll = async () => {
    const confirmed = await confirmDialog(t(key('alerts.markAllTitle')), t(key('alerts.markAllMessage')), {
      confirmText: t(key('buttons.confirm')),
      cancelText: t(key('buttons.cancel')),
    });
    if (confirmed) setEdits(new Map(ids.map((id) => [id, 'attended' as const])));
  };
  const submit = () => {
    if (toSave.length === 0) {
      showToast({ type: 'info', title: t(key('alerts.noAttendanceTitle')), message: t(key('alerts.noAttendanceMessage')) });
      return;
    }
    save.mutate(
      { classId: record.id, attendance: toSave },
      {
        onSuccess: () => {
          showToast({ type: 'success', title: t(key('success.saved')) });
          setTimeout(close, CLOSE_AFTER_SAVE_MS);
        },
        onError: (error) => {
          const message = isApiError(error) && error.message ? error.message : t(key('errors.saveFailed'));
          showToast({ type: 'error', title: t(key('error')), message });
        },
      },
    );
  };

  return (
    <div className="at-screen" data-testid="attendance-sheet">
      {header(title)}
      <div className="at-counts">
        <div className="at-count" data-testid="attendance-count-present">
          <strong>{counts.present}</strong>
          <span>{t(key('stats.present'))}</span>
        </div>
        <div className="at-count" data-testid="attendance-count-absent">
          <strong>{counts.absent}</strong>
          <span>{t(key('stats.absent'))}</span>
        </div>
        <div className="at-count" data-testid="attendance-count-total">
          <strong>{counts.total}</strong>
          <span>{t(key('stats.total'))}</span>
        </div>
      </div>
      <div className="at-actions">
        <Button variant="outline" icon="checkmark-done" onClick={() => void markAll()} disabled={save.isPending || ids.length === 0} data-testid="attendance-all-present">
          {t(key('buttons.allPresent'))}
        </Button>
        <Button
          variant="outline"
          icon="qr-code-outline"
          onClick={() => navigate(`/qr-attendance-display?classId=${record.id}&classTitle=${encodeURIComponent(title)}`)}
          data-testid="attendance-qr"
        >
          {t(key('buttons.qrCode'))}
        </Button>
      </div>
      <h2>{t(key('students.title'), { count: students.length })}</h2>
      {students.length === 0 ? (
        <p className="at-muted">{t(key('students.noStudents'))}</p>
      ) : (
        <ul className="at-list">
          {students.map((student) => {
            const mark = marks.get(student.id);
            return (
              <li key={student.id} className="at-row" data-testid="attendance-student" data-student-id={student.id} data-status={mark ?? 'none'}>
                <UserAvatar size={40} pictureUrl={student.pictureUrl} beltColor={student.beltColor} label={fullName(student)} />
                <button
                  type="button"
                  className="at-row__name at-row__link"
                  title={t('stats:attendance.openFor', { userName: fullName(student) })}
                  onClick={() => navigate(`/attendance-stats/${student.id}?academyId=${academyId}&name=${encodeURIComponent(fullName(student))}`)}
                  data-testid="attendance-student-stats"
                >
                  {fullName(student)}
                </button>
                <Button
                  size="small"
                  variant={mark === 'attended' ? 'primary' : 'outline'}
                  icon="checkmark"
                  aria-pressed={mark === 'attended'}
                  disabled={save.isPending}
                  onClick={() => setMark(student.id, 'attended')}
                  data-testid="attendance-present"
                >
                  {t(key('stats.present'))}
                </Button>
                <Button
                  size="small"
                  variant={mark === 'absent' ? 'destructive' : 'outline'}
                  icon="close"
                  aria-pressed={mark === 'absent'}
                  disabled={save.isPending}
                  onClick={() => setMark(student.id, 'absent')}
                  data-testid="attendance-absent"
                >
                  {t(key('stats.absent'))}
                </Button>
              </li>
            );
          })}
        </ul>
      )}
      <Button fullWidth loading={save.isPending} disabled={toSave.length === 0} onClick={submit} data-testid="attendance-save">
        {t(key('buttons.save'))}
      </Button>
    </div>
  );
}
