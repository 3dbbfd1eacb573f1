import { useAllCachedGrades } from '@/features/training/api/referenceHooks';
import { getBeltColorsForDisplay } from '@/features/training/belts/beltColors';

/** A belt as a dot; a two-tone belt splits it in two halves. */
export function BeltDot({ code, size = 14, colors }: { code: string; size?: number; colors?: { primary: string; secondary?: string } }) {
  const grades = useAllCachedGrades();
  const { primary, secondary } = colors ?? getBeltColorsForDisplay(code, grades);
  const background = secondary ? `linear-gradient(90deg, ${primary} 50%, ${secondary} 50%)` : primary;
  return <span className="belt-dot" style={{ width: size, height: size, background }} aria-hidden="true" data-belt={code} />;
}

/** A horizontal progress bar, clamped to 0–100 %. */
export function ProgressBar({ percent, complete }: { percent: number; complete?: boolean }) {
  const width = Math.min(100, Math.max(0, percent));
  return (
    <span className="progress-bar" role="progressbar" aria-valuenow={Math.round(width)} aria-valuemin={0} aria-valuemax={100}>
      <span
        className="progress-bar__fill"
        style={{ width: `${width}%`, backgroundColor: complete ? 'var(--color-success)' : 'var(--color-primary)' }}
      />
    </span>
  );
}
