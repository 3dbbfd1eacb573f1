import { cleanup, render, screen } from '@testing-library/react';
import { Chart } from 'chart.js';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { BarChart, DoughnutChart, LineChart } from '@/core/ui/charts/charts';

/**
 * jsdom has no canvas: a 2D context whose drawing calls do nothing, so
 * Chart.js builds its scales, elements and layout as it would on screen.
 */
function silentContext(canvas: HTMLCanvasElement): RenderingContext {
  const state: Record<string | symbol, unknown> = {};
  return new Proxy(state, {
    get(target, property) {
      if (property === 'canvas') return canvas;
      if (property in target) return target[property];
      if (property === 'measureText') return () => ({ width: 10, actualBoundingBoxAscent: 8, actualBoundingBoxDescent: 2 });
      if (property === 'getLineDash') return () => [];
      if (property === 'createLinearGradient' || property === 'createRadialGradient') return () => ({ addColorStop: () => {} });
      return () => {};
    },
    set(target, property, value) {
      target[property] = value;
      return true;
    },
  }) as unknown as RenderingContext;
}

beforeEach(() => {
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockImplementation(function (this: HTMLCanvasElement) {
    return silentContext(this);
  });
  // Nor does it lay out: the responsive chart's observer never fires.
  vi.stubGlobal(
    'ResizeObserver',
    class {
      observe() {}
      unobserve() {}
      disconnect() {}
    },
  );
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

const months = ['Jan', 'Feb', 'Mar'];
// A bound on the wait for a chart kind's module, which a busy test run may take a while to load the first time.
const LOADED = { timeout: 15_000 };

describe('charts', { timeout: 20_000 }, () => {
  it.each([
    ['bar', () => <BarChart label="Attendance per month" height={180} data={{ labels: months, datasets: [{ label: 'Classes', data: [4, 7, 2] }] }} />],
    [
      'line, filled as an area',
      () => (
        <LineChart
          label="Attendance per month"
          height={220}
          data={{ labels: months, datasets: [{ label: 'Classes', data: [4, 7, 2], fill: true }] }}
          options={{ scales: { y: { min: 0, max: 10 } } }}
        />
      ),
    ],
    ['doughnut', () => <DoughnutChart label="Students by belt" height={160} data={{ labels: ['White', 'Blue'], datasets: [{ data: [12, 5] }] }} />],
    [
      'pie (a doughnut without a hole)',
      () => <DoughnutChart label="Students by belt" height={160} data={{ labels: ['White', 'Blue'], datasets: [{ data: [12, 5] }] }} options={{ cutout: 0 }} />,
    ],
  ])('draws a %s chart with everything it needs registered', async (_kind, draw) => {
    const errors = vi.spyOn(console, 'error');
    render(draw());

    const canvas = await screen.findByRole('img', { name: /Attendance per month|Students by belt/ }, LOADED);
    const chart = Chart.getChart(canvas as HTMLCanvasElement);

    expect(chart).toBeDefined();
    expect(chart?.data.datasets[0]?.data.length).toBeGreaterThan(0);
    expect(chart?.getDatasetMeta(0).data).toHaveLength(chart?.data.labels?.length ?? -1);
    expect(errors).not.toHaveBeenCalled();
  });

  it('takes the height it is given, the width of its container', async () => {
    render(<BarChart label="Weekly classes" height={220} data={{ labels: months, datasets: [{ data: [1, 2, 3] }] }} />);

    const canvas = await screen.findByRole('img', { name: 'Weekly classes' }, LOADED);
    expect(canvas.parentElement?.style.height).toBe('220px');
    expect(Chart.getChart(canvas as HTMLCanvasElement)?.options).toMatchObject({ responsive: true, maintainAspectRatio: false });
  });

  it('follows new data without a new chart', async () => {
    const data = (values: number[]) => ({ labels: months, datasets: [{ label: 'Classes', data: values }] });
    const { rerender } = render(<BarChart label="Classes" height={180} data={data([1, 2, 3])} />);
    const canvas = (await screen.findByRole('img', { name: 'Classes' }, LOADED)) as HTMLCanvasElement;
    const first = Chart.getChart(canvas);

    rerender(<BarChart label="Classes" height={180} data={data([9, 8, 7])} />);

    expect(Chart.getChart(canvas)).toBe(first);
    expect(first?.data.datasets[0]?.data).toEqual([9, 8, 7]);
  });
});
