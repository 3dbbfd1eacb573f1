import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { ThemeProvider } from '@/core/theme/ThemeProvider';
import { avatarGeometry, avatarPixels, UserAvatar } from '@/features/training/components/UserAvatar';

afterEach(cleanup);

function frameOf(belt: string | null, size: number | 'small' = 100) {
  render(
    <ThemeProvider>
      <UserAvatar size={size} beltColor={belt} />
    </ThemeProvider>,
  );
  const avatar = screen.getByTestId('user-avatar');
  return { avatar, frame: avatar.firstElementChild as HTMLElement };
}

describe('belt avatar', () => {
  it.each([
    ['small', 50],
    ['medium', 80],
    ['large', 120],
    [64, 64],
  ] as const)('size %s is %i pixels', (size, pixels) => {
    expect(avatarPixels(size)).toBe(pixels);
  });

  it.each([
    [20, { ring: 2, barWidth: 2, barHeight: 4, barGap: 1 }],
    [100, { ring: 6, barWidth: 4, barHeight: 12, barGap: 2 }],
    [120, { ring: 7, barWidth: 5, barHeight: 14, barGap: 2 }],
  ])('geometry at %i pixels', (size, geometry) => {
    expect(avatarGeometry(size)).toEqual(geometry);
  });

  it('rings a two-tone belt in its two colours', () => {
    const { frame } = frameOf('GrayWhite');
    expect(frame.style.borderTopColor).toBe('rgb(156, 163, 175)');
    expect(frame.style.borderLeftColor).toBe('rgb(156, 163, 175)');
    expect(frame.style.borderRightColor).toBe('rgb(255, 255, 255)');
    expect(frame.style.borderBottomColor).toBe('rgb(255, 255, 255)');
  });

  it('gives a white belt a halo on the light theme, a blue one none', () => {
    expect(frameOf('White').frame.style.boxShadow).not.toBe('');
    cleanup();
    expect(frameOf('Blue').frame.style.boxShadow).toBe('');
  });

  it('draws one bar per black belt degree', () => {
    const { avatar } = frameOf('Black3');
    expect(avatar.querySelectorAll('.user-avatar__degree')).toHaveLength(3);
    cleanup();
    expect(frameOf('Black').avatar.querySelectorAll('.user-avatar__degree')).toHaveLength(0);
  });

  it('has no ring without a belt', () => {
    expect(frameOf(null).frame.style.borderWidth).toBe('');
  });

  it('draws the empty picture in the theme colours, not fixed ones', () => {
    const { frame } = frameOf(null);
    const placeholder = frame.querySelector('.user-avatar__placeholder') as HTMLElement;
    const inline = [placeholder, ...placeholder.querySelectorAll<HTMLElement>('*')].map((element) => element.getAttribute('style') ?? '');
    expect(inline.join(';')).not.toMatch(/#[0-9a-f]{3,8}\b|rgba?\(/i);
  });
});
