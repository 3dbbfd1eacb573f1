// The kind of an agenda box or month dot, which sets its colours and label.
import { isOccurrence } from '@/features/training/classes/recurrence/scheduleItems';
import type { ScheduleItem } from '@/features/training/classes/recurrence/types';
import { isViewerAssistant, isViewerEnrolled, isViewerProfessor } from './viewerRoles';

export type BoxKind = 'canceled' | 'past' | 'professor' | 'assistant' | 'enrolled' | 'default';

/** Catalogue key of the label a box of that kind shows, when it has one. */
export const BOX_LABEL_KEYS: Readonly<Partial<Record<BoxKind, string>>> = {
  canceled: 'common:timeline.canceled',
  professor: 'common:timeline.professor',
  assistant: 'common:timeline.assistant',
  enrolled: 'common:timeline.enrolled',
};

const isCanceled = (item: ScheduleItem) => !isOccurrence(item) && item.status === 'canceled';

/** In this order: canceled, ended, taught, assisted, booked, anything else. */
export function boxKind(item: ScheduleItem, end: number, viewerId: number | undefined, now: number): BoxKind {
  if (isCanceled(item)) return 'canceled';
  if (end < now) return 'past';
  if (isViewerProfessor(item, viewerId)) return 'professor';
  if (isViewerAssistant(item, viewerId)) return 'assistant';
  if (isViewerEnrolled(item)) return 'enrolled';
  return 'default';
}

export type DotKind = 'canceled' | 'mine' | 'default';

/** A month line's dot: canceled, the viewer's own (booked, taught or assisted), or plain. Past classes keep their colour. */
export function dotKind(item: ScheduleItem, viewerId: number | undefined): DotKind {
  if (isCanceled(item)) return 'canceled';
  if (isViewerEnrolled(item) || isViewerProfessor(item, viewerId) || isViewerAssistant(item, viewerId)) return 'mine';
  return 'default';
}
