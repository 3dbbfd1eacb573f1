// The slices of the by-technique donut.
import type { TagCount } from '@/features/training/attendance/stats/statsTypes';

export const LIGHT_PALETTE = ['#3B82F6', '#10B981', '#F59E0B', '#EF4444', '#8B5CF6', '#EC4899', '#06B6D4', '#14B8A6', '#F97316', '#6366F1', '#84CC16'] as const;
export const DARK_PALETTE = ['#60A5FA', '#34D399', '#FBBF24', '#F87171', '#A78BFA', '#F472B6', '#22D3EE', '#2DD4BF', '#FB923C', '#818CF8', '#A3E635'] as const;

export interface TechniqueSlice {
  name: string;
  count: number;
  /** Share of all tagged classes, with one decimal. */
  percentage: string;
  color: string;
}

const capitalised = (name: string) => name.charAt(0).toUpperCase() + name.slice(1);

export function techniqueSlices(tags: readonly TagCount[], dark: boolean): TechniqueSlice[] {
  const palette = dark ? DARK_PALETTE : LIGHT_PALETTE;
  const counted = tags.filter((tag) => tag.classesAttended > 0);
  const total = counted.reduce((sum, tag) => sum + tag.classesAttended, 0);
  return counted.map((tag, index) => ({
    name: capitalised(tag.tagName),
    count: tag.classesAttended,
    percentage: ((tag.classesAttended / total) * 100).toFixed(1),
    color: palette[index % palette.length] ?? palette[0],
  }));
}
