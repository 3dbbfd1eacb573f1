import { useQuery } from '@tanstack/react-query';
import { useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';
import { hasScreen } from '@/core/routing/screenRegistry';
import { useActiveAcademyId, useUser } from '@/core/stores/profileSelectors';
import { BottomSheet } from '@/core/ui/BottomSheet';
import { Button, IconButton } from '@/core/ui/Button';
import { Icon } from '@/core/ui/Icon';
import { showToast } from '@/core/ui/toastStore';
import { classQuery, useClassAssistants } from '@/features/training/classes/api/classQueries';
import type { ClassRecord } from '@/features/training/classes/api/types';
import { useMemberSummaries } from '@/features/training/classes/owner/memberNames';
import { ActionSheet } from '@/features/training/classes/page/components/ActionSheet';
import { ClassHero } from '@/features/training/classes/page/components/ClassHero';
import { LocationCard, locationOf } from '@/features/training/classes/page/components/LocationCard';
import { MainActionButton } from '@/features/training/classes/page/components/MainActionButton';
import { PageMessage } from '@/features/training/classes/page/components/PageMessage';
import { PeopleStrip } from '@/features/training/classes/page/components/PeopleStrip';
import {
  attendanceByStudent,
  attendanceCounts,
  fullName,
  materialsOf,
  type Person,
  personOf,
  professorOf,
  storedClassTimes,
  studentsOf,
  videoCount,
} from '@/features/training/classes/page/classPageData';
import { classPermissions } from '@/features/training/classes/page/classPermissions';
import { getManagerActions, type ManagerAction } from '@/features/training/classes/page/managerActions';
import type { ScrollTarget } from '@/features/training/classes/page/pageParams';
import { classPageStatus, isClassFull } from '@/features/training/classes/page/pageStatus';
import { shareClass } from '@/features/training/classes/page/shareClass';
import { useClassPageActions } from '@/features/training/classes/page/useClassPageActions';
import { useScrollToCardOnce } from '@/features/training/classes/page/useScrollToCardOnce';

interface StoredClassPageProps {
  classId: number;
  academyId: number | null;
  zone: string;
  scrollTo: ScrollTarget | null;
  onClose: () => void;
}

const cardOf = (target: ScrollTarget) => ({ 'data-card': target });

/** A stored class: the hero, the cards, the main button and the action sheet. */
export function StoredClassPage({ classId, academyId, zone, scrollTo, onClose }: StoredClassPageProps) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const user = useUser();
  const activeAcademyId = useActiveAcademyId();
  const keyAcademy = academyId ?? activeAcademyId ?? 0;
  // Read again each time the page is shown or the window gains focus.
  const loaded = useQuery({ ...classQuery(keyAcademy, classId), refetchOnMount: 'always', refetchOnWindowFocus: 'always' });
  const assistantList = useClassAssistants(classId);
  const record = loaded.data;
  const members = useMemberSummaries(record?.academy_id ?? keyAcademy);
  const actions = useClassPageActions(record, record?.academy_id ?? keyAcademy);
  const [sheetOpen, setSheetOpen] = useState(false);
  const [materialSheetOpen, setMaterialSheetOpen] = useState(false);
  const moreButton = useRef<HTMLButtonElement>(null);
  const scrollToCard = useScrollToCardOnce(scrollTo, record !== undefined);

  if (loaded.isPending && keyAcademy !== 0) return <div className="cp-page tr-skeleton" aria-hidden="true" />;
  if (!record) {
    const message = loaded.error && 'message' in loaded.error ? String(loaded.error.message) : t('classes:courseModal.errors.notFound.message');
    return <PageMessage title={t('classes:courseModal.errors.notFound.title')} message={message} onBack={onClose} testId="class-page-not-found" />;
  }

  const now = new Date();
  const assistants = assistantList.data?.assistants ?? [];
  const permissions = classPermissions({ user, activeAcademyId, record, assistants, zone, now: now.getTime() });
  const status = classPageStatus(record, user, assistants, zone, now);
  const students = studentsOf(record);
  const marks = attendanceByStudent(record);
  const counts = permissions.hasAttendancePermission ? attendanceCounts(students, marks) : null;
  const times = storedClassTimes(record, zone);
  const canceled = record.status === 'canceled';
  const ended = status === 'past';
  const viewerEnrolled = record.is_enrolled === true && record.enrollment_status !== 'canceled';
  const teaches = status === 'enrolled_as_professor' || status === 'enrolled_as_assistant';
  const materials = materialsOf(record);
  const title = typeof record.title === 'string' && record.title !== '' ? record.title : t('classes:courseData.defaultTitle');
  const professorId = typeof record.professor_id === 'number' ? record.professor_id : null;
  const assistantPeople = assistants.flatMap((entry) => personOf(entry, 'userId') ?? []);
  const classAcademy = record.academy_id ?? keyAcademy;
  const location = locationOf(record.address);

  const managerActions = getManagerActions({
    permissions,
    studentCount: students.length,
    canceled,
    ended,
    teachesAndEnrolled: teaches && viewerEnrolled,
    cancelPending: actions.canceling,
    reactivatePending: actions.reactivating,
    hasScreen,
  });

  const openAssistantPicker = () => {
    const query = new URLSearchParams({
      classId: String(record.id),
      academyId: String(classAcademy),
      existingAssistantIds: assistants.map((entry) => entry.userId).join(','),
    });
    if (professorId !== null) query.set('professorId', String(professorId));
    navigate(`/add-assistant?${query.toString()}`);
  };
  const openProfessorPicker = () => {
    const query = new URLSearchParams({ classId: String(record.id), academyId: String(classAcademy) });
    if (professorId !== null) query.set('currentProfessorId', String(professorId));
    navigate(`/professor-selector?${query.toString()}`);
  };
  const openProfile = hasScreen('/profile/:id') ? (person: { id: number }) => navigate(`/profile/${person.id}`) : undefined;
  const statsPath = (id: number, name?: string) =>
    `/attendance-stats/${id}?academyId=${record.academy_id ?? keyAcademy}${name ? `&name=${encodeURIComponent(name)}` : ''}`;
  const canOpenStats = hasScreen('/attendance-stats/:id');
  // Staff open a student's figures from the strip until the member profile (which links them) exists.
  const openStudent =
    openProfile ?? (canOpenStats && permissions.hasAttendancePermission ? (person: Person) => navigate(statsPath(person.id, fullName(person))) : undefined);
  const classQueryText = `classId=${record.id}&academyId=${classAcademy}`;
  const openAttendance = () => {
    if (permissions.canMarkAttendance) {
      navigate(`/attendance-modal?${classQueryText}`);
      return;
    }
    showToast({ type: 'info', title: permissions.attendanceWaitText ?? '', message: t('classes:courseModal.students.attendanceAvailable') });
  };
  const qrPath =
    status === 'enrolled_as_student' && hasScreen('/qr-attendance-scan')
      ? `/qr-attendance-scan?${classQueryText}`
      : (status === 'enrolled_as_professor' || status === 'enrolled_as_assistant') && permissions.canMarkAttendance && hasScreen('/qr-attendance-display')
        ? `/qr-attendance-display?classId=${record.id}&classTitle=${encodeURIComponent(title)}`
        : null;
  const closeSheet = () => {
    setSheetOpen(false);
    moreButton.current?.focus();
  };
  const run = (action: ManagerAction) => {
    if (action.unavailable) {
      showToast({
        type: 'info',
        title: t('classes:courseModal.attendanceNotAvailable.title'),
        message: t('classes:courseModal.attendanceNotAvailable.message'),
      });
      return;
    }
    setSheetOpen(false);
    const query = classQueryText;
    switch (action.id) {
      case 'editClass':
        return navigate(`/edit-class?id=${record.id}`);
      case 'addMaterial':
        return setMaterialSheetOpen(true);
      case 'enrollMembers':
        return navigate(`/class-enroll-select?${query}&enrolledIds=${students.map((student) => student.id).join(',')}`);
      case 'manageAssistants':
        return openAssistantPicker();
      case 'markAttendance':
        return navigate(`/attendance-modal?${query}`);
      case 'cancelClass':
        moreButton.current?.focus();
        return void actions.cancelClass();
      case 'reactivateClass':
        moreButton.current?.focus();
        return void actions.reactivateClass();
      case 'leaveClass':
        moreButton.current?.focus();
        return void actions.leaveClass();
    }
  };

  return (
    <div className="cp-page" data-testid="class-page" data-class-id={record.id}>
      <header className="cp-header">
        <IconButton icon="arrow-back" label={t('common:buttons.back')} onClick={onClose} data-testid="class-page-back" />
        <h1>{title}</h1>
        <IconButton icon="share-outline" label={t('classes:courseModal.share.label')} onClick={() => void shareClass(record.id, title)} data-testid="class-page-share" />
        <IconButton icon="list-outline" label={t('classes:coursesPage.title')} onClick={() => navigate('/courses')} data-testid="class-page-my-classes" />
      </header>
      {times && (
        <ClassHero
          start={times.start}
          end={times.end}
          zone={zone}
          canceled={canceled}
          difficulty={typeof record.difficulty === 'string' ? record.difficulty : null}
          sport={typeof record.sport === 'object' ? (record.sport as { name?: string; slug?: string } | null) : null}
          professor={professorOf(record)}
          professorName={professorId !== null ? members.data?.get(professorId)?.name : undefined}
          counts={{ students: students.length || Number(record.participants_count ?? 0), materials: materials.length, videos: videoCount(record) }}
          onChangeProfessor={permissions.canEditClass ? openProfessorPicker : undefined}
          onScrollTo={scrollToCard}
        />
      )}
      {(typeof record.description === 'string' && record.description !== '') || requiredMaterials(record).length > 0 ? (
        <section className="cp-card">
          {typeof record.description === 'string' && record.description !== '' && <p>{record.description}</p>}
          {requiredMaterials(record).length > 0 && (
            <p className="cp-line">
              <strong>{t('classes:courseModal.materialsToBring')}</strong> {requiredMaterials(record).join(', ')}
            </p>
          )}
        </section>
      ) : null}
      {location && <LocationCard location={location} />}
      {students.length > 0 && (
        <section className="cp-card" {...cardOf('students')} data-testid="class-page-students">
          <div className="cp-card__head">
            <h2>{t('classes:courseModal.students.enrolled', { count: students.length })}</h2>
            {permissions.hasAttendancePermission && hasScreen('/attendance-modal') && (
              <Button variant="ghost" size="small" icon="checkbox-outline" onClick={openAttendance} data-testid="class-page-attendance">
                {t('classes:courseModal.actions.markAttendance')}
              </Button>
            )}
            {user && canOpenStats && !permissions.hasAttendancePermission && (
              <Button variant="ghost" size="small" icon="stats-chart-outline" onClick={() => navigate(statsPath(user.id))} data-testid="class-page-my-stats">
                {t('stats:attendance.openMine')}
              </Button>
            )}
          </div>
          {counts && (
            <div className="cp-hero__row">
              <span className="cp-pill cp-pill--present">{t('classes:courseModal.students.present', { count: counts.present })}</span>
              <span className="cp-pill cp-pill--absent">{t('classes:courseModal.students.absent', { count: counts.absent })}</span>
              {counts.notMarked > 0 && <span className="cp-pill">{t('classes:courseModal.students.notMarked', { count: counts.notMarked })}</span>}
            </div>
          )}
          <PeopleStrip
            people={students}
            markOf={permissions.hasAttendancePermission ? (id) => marks.get(id) : undefined}
            onOpen={openStudent}
            testId="class-page-student"
          />
        </section>
      )}
      <section className="cp-card" {...cardOf('assistants')} data-testid="class-page-assistants">
        <div className="cp-card__head">
          <h2>{t('classes:courseModal.assistants.title', { count: assistantList.data?.total ?? assistants.length })}</h2>
          {permissions.canEditClass && (
            <Button variant="ghost" size="small" icon="add" onClick={openAssistantPicker} data-testid="class-page-add-assistant">
              {t('classes:courseModal.assistants.add')}
            </Button>
          )}
        </div>
        {assistantPeople.length === 0 ? (
          <p className="tr-muted">{t('classes:courseModal.assistants.noAssistants')}</p>
        ) : (
          <>
            <PeopleStrip
              people={assistantPeople}
              onRemove={permissions.canEditClass ? (person) => void actions.removeAssistantOf(person) : undefined}
              onOpen={openProfile}
              testId="class-page-assistant"
            />
            {permissions.canEditClass && <p className="tr-muted">{t('classes:courseModal.assistants.longPressRemove')}</p>}
          </>
        )}
      </section>
      {materials.length > 0 && (
        <section className="cp-card" {...cardOf('materials')}>
          <h2>{t('classes:courseModal.sections.materials', { count: materials.length })}</h2>
          <ul>
            {materials.map((material) => (
              <li key={String(material.id)}>{String(material.title ?? '')}</li>
            ))}
          </ul>
        </section>
      )}
      <div className="cp-bar">
        {qrPath && (
          <IconButton icon="qr-code-outline" label={t('classes:courseModal.actionButton.qr')} onClick={() => navigate(qrPath)} data-testid="class-page-qr" />
        )}
        <MainActionButton
          status={status}
          full={isClassFull(record, students.length)}
          busy={actions.joining || actions.leaving}
          onJoin={() => void actions.joinClass(status)}
          onLeave={() => void actions.leaveClass()}
        />
        {managerActions.length > 0 && (
          <button
            ref={moreButton}
            type="button"
            className="ui-icon-button"
            aria-label={t('classes:courseModal.sheets.actionsTitle')}
            title={t('classes:courseModal.sheets.actionsTitle')}
            aria-haspopup="dialog"
            aria-expanded={sheetOpen}
            onClick={() => setSheetOpen(true)}
            data-testid="class-page-more"
          >
            <Icon name="ellipsis-horizontal" size={22} />
          </button>
        )}
      </div>
      <ActionSheet open={sheetOpen} actions={managerActions} onClose={closeSheet} onRun={run} />
      <BottomSheet
        open={materialSheetOpen}
        onClose={() => {
          setMaterialSheetOpen(false);
          moreButton.current?.focus();
        }}
        title={t('classes:courseModal.sheets.addMaterialTitle')}
        heightRatio={0.35}
      >
        <div className="cp-sheet-list">
          <Button variant="outline" fullWidth autoFocus onClick={() => navigate(`/add-class-material?${classQueryText}`)}>
            {t('classes:courseModal.materialsSheet.createNew')}
          </Button>
          <Button variant="outline" fullWidth onClick={() => navigate(`/select-materials?${classQueryText}`)}>
            {t('classes:courseModal.materialsSheet.linkExisting')}
          </Button>
        </div>
      </BottomSheet>
    </div>
  );
}

function requiredMaterials(record: ClassRecord): string[] {
  return Array.isArray(record.required_materials) ? record.required_materials.filter((item): item is string => typeof item === 'string' && item !== '') : [];
}
