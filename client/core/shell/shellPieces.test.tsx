import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { i18n } from '@/core/i18n/i18n';
import { initCrashReporting, type CrashEvent } from '@/core/shell/crashReporting';
import { ErrorBoundary } from '@/core/shell/ErrorBoundary';
import { shouldCollapseForManagement, isSidebarItemActive } from '@/core/shell/Sidebar';
import { forwardWheel } from '@/core/shell/wheelForwarding';

afterEach(cleanup);

describe('error boundary', () => {
  let sent: CrashEvent[] = [];
  let stop: () => void = () => {};
  beforeEach(async () => {
    await i18n.changeLanguage('en');
    sent = [];
    stop = initCrashReporting({ endpoint: 'http://intake.test/events', send: async (_endpoint, event) => void sent.push(event) });
    vi.spyOn(console, 'error').mockImplementation(() => {});
  });
  afterEach(() => {
    stop();
    vi.restoreAllMocks();
  });

  it('reports a render error, shows the error screen and re-renders on retry', () => {
    let broken = true;
    function Fragile() {
      if (broken) throw new Error('list of classes is undefined');
      return <p>recovered</p>;
    }
    const onHome = vi.fn();
    render(
      <ErrorBoundary onHome={onHome}>
        <Fragile />
      </ErrorBoundary>,
    );
    expect(screen.getByText('Oops!')).toBeTruthy();
    expect(sent).toHaveLength(1);
    expect(sent[0]).toMatchObject({ level: 'error', message: 'list of classes is undefined', release: '1.0.8.50' });
    const mail = screen.getByRole('link').getAttribute('href') ?? '';
    expect(decodeURIComponent(mail)).toContain('list of classes is undefined');

    broken = false;
    fireEvent.click(screen.getByText('Retry'));
    expect(screen.getByText('recovered')).toBeTruthy();
  });

  it('leaves for home through the given action', () => {
    function Broken(): never {
      throw new Error('boom');
    }
    const onHome = vi.fn();
    render(
      <ErrorBoundary onHome={onHome}>
        <Broken />
      </ErrorBoundary>,
    );
    fireEvent.click(screen.getByText('Back to home'));
    expect(onHome).toHaveBeenCalledOnce();
  });
});

describe('sidebar rules', () => {
  it.each([
    [1500, false, true],
    [1600, false, false],
    [1500, true, false],
  ])('Management at %i wide (collapsed %s) folds the sidebar: %s', (width, collapsed, folds) => {
    expect(shouldCollapseForManagement(width, collapsed)).toBe(folds);
  });

  it.each([
    [{ path: '/' }, '/', true],
    [{ path: '/' }, '/feed', false],
    [{ path: '/feed' }, '/feed', true],
    [{ path: '/feed' }, '/feedback', false],
    [{ path: '/owner/dashboard', activePrefix: '/owner' }, '/owner/classes/4', true],
    [{ path: '/owner/dashboard', activePrefix: '/owner' }, '/owners', false],
  ])('%o is active on %s: %s', (item, path, active) => {
    expect(isSidebarItemActive(item, path)).toBe(active);
  });
});

describe('wheel forwarding', () => {
  function box(overflowY: string, scrollHeight: number, clientHeight: number): HTMLDivElement {
    const element = document.createElement('div');
    element.style.overflowY = overflowY;
    Object.defineProperty(element, 'scrollHeight', { value: scrollHeight });
    Object.defineProperty(element, 'clientHeight', { value: clientHeight });
    return element;
  }

  it('scrolls the first scrollable descendant, clamped to its range', () => {
    const root = box('visible', 800, 800);
    const header = box('visible', 40, 40);
    const tooShort = box('auto', 100, 100);
    const list = box('auto', 1000, 600);
    root.append(header, tooShort, list);
    document.body.append(root);

    expect(forwardWheel(root, header, 150)).toBe(true);
    expect(list.scrollTop).toBe(150);
    forwardWheel(root, header, 1000);
    expect(list.scrollTop).toBe(400);
    forwardWheel(root, header, -5000);
    expect(list.scrollTop).toBe(0);
    root.remove();
  });

  it('leaves the wheel alone over an element that scrolls itself, or when nothing scrolls', () => {
    const root = box('visible', 800, 800);
    const list = box('auto', 1000, 600);
    const row = document.createElement('p');
    list.append(row);
    root.append(list);
    document.body.append(root);
    expect(forwardWheel(root, row, 100)).toBe(false);
    expect(list.scrollTop).toBe(0);

    const still = box('visible', 100, 100);
    expect(forwardWheel(still, still, 100)).toBe(false);
    root.remove();
  });
});
