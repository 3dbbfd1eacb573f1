import { Icon } from '@/core/ui/Icon';
import { getSportColor } from '@/features/training/belts/beltColors';

interface SportBadgeProps {
  sport: { id: number; name: string; slug: string };
  selected?: boolean;
  onPress?: (sportId: number) => void;
}

/** A sport chip; filled with the sport's colour when selected. */
export function SportBadge({ sport, selected = false, onPress }: SportBadgeProps) {
  const color = getSportColor(sport.slug);
  return (
    <button
      type="button"
      className={`sport-badge${selected ? ' sport-badge--selected' : ''}`}
      style={{ borderColor: color, color: selected ? '#FFFFFF' : color, backgroundColor: selected ? color : 'transparent' }}
      aria-pressed={selected}
      data-testid={`sport-badge-${sport.slug}`}
      onClick={() => onPress?.(sport.id)}
    >
      <span className="sport-badge__check" aria-hidden="true">
        <Icon name="checkmark" size={16} />
      </span>
      <span>{sport.name}</span>
    </button>
  );
}
