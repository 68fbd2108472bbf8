import { flushSync, mount, unmount } from 'svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

// The chart library needs a real canvas; a stand-in records what the view asks of it.
const updates = vi.hoisted(() => ({ count: 0 }));
vi.mock('./lineChart', async (importOriginal) => {
  const real = await importOriginal<typeof import('./lineChart')>();
  class FakeChart {
    data: unknown;
    options: Record<string, unknown>;
    constructor(_canvas: unknown, config: { data: unknown; options: Record<string, unknown> }) {
      this.data = config.data;
      this.options = config.options;
    }
    update() {
      updates.count++;
    }
    destroy() {}
  }
  return { ...real, Chart: FakeChart };
});

import LineChart from './LineChart.svelte';

let sightListener: ((records: Array<{ isIntersecting: boolean }>) => void) | undefined;
const sight = (inView: boolean) => {
  sightListener?.([{ isIntersecting: inView }]);
  vi.advanceTimersByTime(300);
};

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'requestAnimationFrame', 'cancelAnimationFrame', 'performance'] });
  updates.count = 0;
  globalThis.IntersectionObserver = class {
    constructor(cb: typeof sightListener) {
      sightListener = cb;
    }
    observe() {}
    disconnect() {}
  } as unknown as typeof IntersectionObserver;
});
afterEach(() => {
  vi.useRealTimers();
  document.body.innerHTML = '';
});

describe('line chart out of sight', () => {
  it('draws no change while out of sight, draws the last one on coming into view, and draws on as before', () => {
    const data = (n: number) => ({ labels: ['09:00', '09:01'], datasets: [{ label: 'Price', data: [n, n + 1], color: '#0a0' }] });
    const props = $state({ data: data(1) });
    const target = document.body.appendChild(document.createElement('div'));
    const view = mount(LineChart, { target, props });
    flushSync();
    sight(true);
    const drawnAtStart = updates.count;

    sight(false);
    for (const n of [2, 3, 4]) {
      props.data = data(n);
      flushSync();
      vi.advanceTimersByTime(300);
    }
    expect(updates.count).toBe(drawnAtStart);

    sight(true);
    expect(updates.count).toBe(drawnAtStart + 1);
    // Nothing missed: coming into view again draws nothing more.
    sight(false);
    sight(true);
    expect(updates.count).toBe(drawnAtStart + 1);
    props.data = data(5);
    flushSync();
    vi.advanceTimersByTime(300);
    expect(updates.count).toBe(drawnAtStart + 2);
    void unmount(view);
  });
});
