import { useRef, useState, type KeyboardEvent, type PointerEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { UserAvatar } from '@/features/training/components/UserAvatar';
import { fullName, type Person } from '@/features/training/classes/page/classPageData';

const SHOWN = 7;
const LONG_PRESS_MS = 600;

interface PeopleStripProps {
  people: readonly Person[];
  /** A student's recorded attendance, drawn as a dot. */
  markOf?: (id: number) => string | undefined;
  /** A long press (or Delete on the focused person) asks to remove them. */
  onRemove?: (person: Person) => void;
  /** Pressing a person opens their profile, once that screen exists. */
  onOpen?: (person: Person) => void;
  testId: string;
}

/** The first seven people as avatars, "+N others" to show the rest and "reduce" to fold them again. */
export function PeopleStrip({ people, markOf, onRemove, onOpen, testId }: PeopleStripProps) {
  const { t } = useTranslation();
  const [expanded, setExpanded] = useState(false);
  const timer = useRef<number | undefined>(undefined);
  // A long press ends with a click, which must not open the profile as well.
  const pressed = useRef(false);
  const shown = expanded ? people : people.slice(0, SHOWN);
  const hidden = people.length - SHOWN;

  const stopPress = () => window.clearTimeout(timer.current);
  const pressHandlers = (person: Person) => {
    const open = onOpen && {
      onClick: () => {
        if (!pressed.current) onOpen(person);
        pressed.current = false;
      },
    };
    if (!onRemove) return open;
    return {
      ...open,
      onPointerDown: (event: PointerEvent) => {
        if (event.button !== 0) return;
        stopPress();
        pressed.current = false;
        timer.current = window.setTimeout(() => {
          pressed.current = true;
          onRemove(person);
        }, LONG_PRESS_MS);
      },
      onPointerUp: stopPress,
      onPointerLeave: stopPress,
      onContextMenu: (event: { preventDefault: () => void }) => event.preventDefault(),
      onKeyDown: (event: KeyboardEvent) => {
        if (event.key === 'Delete' || event.key === 'Backspace') onRemove(person);
      },
    };
  };

  return (
    <>
      <ul className="cp-people" data-testid={testId}>
        {shown.map((person) => {
          const mark = markOf?.(person.id);
          const content = (
            <>
              <UserAvatar size={48} pictureUrl={person.pictureUrl} beltColor={person.beltColor} label={fullName(person)} />
              {(mark === 'attended' || mark === 'absent') && <span className={`cp-dot cp-dot--${mark}`} aria-label={mark} />}
              <span>{fullName(person)}</span>
            </>
          );
          const handlers = pressHandlers(person);
          return (
            <li key={person.id}>
              {handlers ? (
                <button type="button" className="cp-person" data-testid={`${testId}-person`} {...handlers}>
                  {content}
                </button>
              ) : (
                <span className="cp-person" data-testid={`${testId}-person`}>
                  {content}
                </span>
              )}
            </li>
          );
        })}
      </ul>
      {hidden > 0 && (
        <button type="button" className="cp-count" onClick={() => setExpanded((open) => !open)} aria-expanded={expanded}>
          {expanded ? t('classes:courseModal.students.reduce') : `+${hidden} ${t('classes:courseModal.students.others')}`}
        </button>
      )}
    </>
  );
}
