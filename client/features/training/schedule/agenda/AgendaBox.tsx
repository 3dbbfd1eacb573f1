import { memo } from 'react';
import { openerKey } from '@/features/training/classes/page/pageOpener';
import type { BoxKind } from './boxKind';
import type { GridEntry } from './gridEntries';
import type { Box } from './layoutEvents';
import { wallTime } from './agendaTexts';

/** Below this height a box shows its title only. */
const DETAIL_MIN_HEIGHT = 40;

interface AgendaBoxProps {
  entry: GridEntry;
  /** Its place in the column; its fields are the style's own, so it is the style as it stands. */
  box: Box;
  kind: BoxKind;
  /** The kind's label, already translated (the grid translates once per draw, not per box). */
  label: string | undefined;
  fallbackTitle: string;
  language: string;
  onOpen?: (item: GridEntry['item']) => void;
}

/**
 * One class in the hour grid; a button when its page can open. Few nodes:
 * the title and the label keep their own elements (each is found by its text),
 * the time is a bare text line between them. The title's size comes from the grid.
 */
export const AgendaBox = memo(function AgendaBox({ entry, box, kind, label, fallbackTitle, language, onOpen }: AgendaBoxProps) {
  const title = entry.item.title || fallbackTitle;
  const detailed = box.height >= DETAIL_MIN_HEIGHT;
  const time = entry.continuation ? `↓ → ${wallTime(entry.endWall, language)}` : wallTime(entry.startWall, language);
  const content = (
    <>
      <span className="agenda-box__title">{title}</span>
      {detailed && time}
      {detailed && label && <span className="agenda-box__label">{label}</span>}
    </>
  );
  const className = `agenda-box agenda-box--${kind}${entry.continuation ? ' agenda-box--continuation' : ''}`;
  const testId = `agenda-box-${entry.key}`;
  if (!onOpen) {
    return (
      <div className={className} style={box} data-testid={testId} data-kind={kind}>
        {content}
      </div>
    );
  }
  return (
    <button type="button" className={className} style={box} data-testid={testId} data-kind={kind}
      data-opener={openerKey(entry.item)}
      onClick={() => onOpen(entry.item)}
      title={`${title} ${time}`}
    >
      {content}
    </button>
  );
});
