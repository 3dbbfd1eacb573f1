import { useTranslation } from 'react-i18next';
import { BOX_LABEL_KEYS, type BoxKind } from './boxKind';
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
  onOpen?: () => void;
}

/** One class in the hour grid; a button when its page can open. */
export function AgendaBox({ entry, box, kind, titleSize, onOpen }: AgendaBoxProps) {
  const { t, i18n } = useTranslation();
  const title = entry.item.title || t('classes:fallback.untitledCourse');
  const detailed = box.height >= DETAIL_MIN_HEIGHT;
  const labelKey = BOX_LABEL_KEYS[kind];
  const time = entry.continuation ? `↓ → ${wallTime(entry.endWall, i18n.language)}` : wallTime(entry.startWall, i18n.language);
  const content = (
    <>
      <span className="agenda-box__title" style={{ fontSize: titleSize }}>
        {title}
      </span>
      {detailed && <span className="agenda-box__time">{time}</span>}
      {detailed && labelKey && <span className="agenda-box__label">{t(labelKey)}</span>}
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
    <button type="button" className={className} style={style} data-testid={testId} data-kind={kind} onClick={onOpen} title={`${title} ${time}`}>
      {content}
    </button>
  );
}
