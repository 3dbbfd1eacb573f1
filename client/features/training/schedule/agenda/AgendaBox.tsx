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
  box: Box;
  kind: BoxKind;
  titleSize: number;
  /** The kind's label, already translated (the grid translates once per draw, not per box). */
  label: string | undefined;
  fallbackTitle: string;
  language: string;
  onOpen?: (item: GridEntry['item']) => void;
}

/** One class in the hour grid; a button when its page can open. */
export const AgendaBox = memo(function AgendaBox({ entry, box, kind, titleSize, label, fallbackTitle, language, onOpen }: AgendaBoxProps) {
  const title = entry.item.title || fallbackTitle;
  const detailed = box.height >= DETAIL_MIN_HEIGHT;
  const time = entry.continuation ? `↓ → ${wallTime(entry.endWall, language)}` : wallTime(entry.startWall, language);
  const content = (
    <>
      <span className="agenda-box__title" style={{ fontSize: titleSize }}>
        {title}
      </span>
      {detailed && <span className="agenda-box__time">{time}</span>}
      {detailed && label && <span className="agenda-box__label">{label}</span>}
    </>
  );
  const style = { top: box.top, height: box.height, left: box.left, width: box.width };
  const className = `agenda-box agenda-box--${kind}${entry.continuation ? ' agenda-box--continuation' : ''}`;
  const testId = `agenda-box-${entry.key}`;
  if (!onOpen) {
    return (
      <div className={className} style={style} data-testid={testId} data-kind={kind}>
        {content}
      </div>
    );
  }
  return (
    <button type="button" className={className} style={style} data-testid={testId} data-kind={kind}
      data-opener={openerKey(entry.item)}
      onClick={() => onOpen(entry.item)}
      title={`${title} ${time}`}
    >
      {content}
    </button>
  );
});
