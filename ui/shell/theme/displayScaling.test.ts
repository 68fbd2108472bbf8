import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Monitor } from '../host/operations';
import { createDisplayScaling, fittedZoom, steppedZoom, type ScalingHost } from './displayScaling';

const monitor = (name: string, height: number, scaleFactor = 1): Monitor => ({
  name,
  scaleFactor,
  position: { x: 0, y: 0 },
  size: { width: 1920, height },
});

describe('zoom steps', () => {
  it.each([
    [100, 5, 105],
    [100, -5, 95],
    [70, 5, 75],
    [73, -5, 70],
    [72, 5, 75],
    [72.5, 0, 75],
    [30, -5, 30],
    [35, -5, 30],
    [31, -5, 30],
    [165, 5, 165],
    [160, 10, 165],
    [100, 200, 165],
  ])('%s by %s gives %s', (zoom, delta, result) => expect(steppedZoom(zoom, delta)).toBe(result));
});

describe('fitting to a monitor', () => {
  it.each([
    [768, 1, 100, 75],
    [1080, 1.25, 100, 85],
    [720, 1, 100, 70],
    [1080, 1, 100, 100],
    [1008, 1, 100, 100],
    [1080, 1, 60, 60],
    [1440, 2, 100, 70],
    // Mended: a tiny monitor stays within the manual range.
    [300, 1, 100, 30],
  ])('%s px at scale %s from %s gives %s', (height, scale, current, result) => {
    expect(fittedZoom(monitor('m', height, scale), current)).toBeCloseTo(result, 10);
  });
});

class FakeHost implements ScalingHost {
  monitor: Monitor | null = monitor('A', 720);
  moved: Array<() => void> = [];
  listens = 0;
  unlistens = 0;
  monitorQueries = 0;
  host = true;
  inHost = () => this.host;
  currentMonitor = async () => {
    this.monitorQueries += 1;
    return this.monitor;
  };
  listenWindowMoved = async (handler: () => void) => {
    this.listens += 1;
    this.moved.push(handler);
    return () => {
      this.unlistens += 1;
      this.moved = this.moved.filter((h) => h !== handler);
    };
  };
  move() {
    for (const h of this.moved) h();
  }
}

const settle = async () => {
  for (let i = 0; i < 5; i++) await Promise.resolve();
};

beforeEach(() => {
  localStorage.clear();
  vi.useFakeTimers();
});
afterEach(() => vi.useRealTimers());

describe('display scaling', () => {
  it('starts with auto-fit on at 100 % and writes both defaults', () => {
    const s = createDisplayScaling(new FakeHost());
    expect([s.auto.value, s.zoom.value, s.min, s.max]).toEqual([true, 100, 30, 165]);
    expect([localStorage.getItem('fit-to-screen'), localStorage.getItem('zoom-val')]).toEqual(['true', '100']);
  });

  it.each([
    // stored "zoom-val", stored "fit-to-screen", read zoom, read auto-fit
    ['5000', 'false', 165, false],
    ['-20', 'true', 30, true],
    ['73', 'false', 73, false],
    ['1e999', '1', 100, true],
    ['"85"', '"false"', 100, true],
    ['null', 'null', 100, true],
    ['{oops', '{oops', 100, true],
  ])('a stored zoom %s and auto-fit %s read as %s and %s, and are written back so', (zoom, auto, readZoom, readAuto) => {
    localStorage.setItem('zoom-val', zoom);
    localStorage.setItem('fit-to-screen', auto);
    const s = createDisplayScaling(new FakeHost());
    expect([s.zoom.value, s.auto.value]).toEqual([readZoom, readAuto]);
    expect([localStorage.getItem('zoom-val'), localStorage.getItem('fit-to-screen')]).toEqual([String(readZoom), String(readAuto)]);
  });

  it('fits once a view is mounted; a manual step then turns auto-fit off', async () => {
    const host = new FakeHost();
    const s = createDisplayScaling(host);
    await settle();
    expect(host.monitorQueries).toBe(0);

    const stop = s.zoom.subscribe(() => {});
    await settle();
    expect(s.zoom.value).toBe(70);
    expect(host.listens).toBe(1);

    s.setZoom(5);
    expect([s.zoom.value, s.auto.value]).toEqual([75, false]);
    expect(localStorage.getItem('zoom-val')).toBe('75');
    expect(host.unlistens).toBe(1);
    stop();
  });

  it('refits 1 s after the last move, and only for a monitor with another name', async () => {
    const host = new FakeHost();
    const s = createDisplayScaling(host);
    const stop = s.zoom.subscribe(() => {});
    await settle();
    expect(s.zoom.value).toBe(70);

    host.monitor = monitor('A', 1080);
    host.move();
    vi.advanceTimersByTime(1000);
    await settle();
    expect(s.zoom.value).toBe(70);

    host.monitor = monitor('B', 768);
    const queries = host.monitorQueries;
    host.move();
    vi.advanceTimersByTime(600);
    host.move();
    vi.advanceTimersByTime(999);
    await settle();
    expect(host.monitorQueries).toBe(queries);
    vi.advanceTimersByTime(1);
    await settle();
    expect(host.monitorQueries).toBe(queries + 1);
    expect(s.zoom.value).toBe(75);
    stop();
  });

  it('stops following with the last view and when auto-fit is turned off', async () => {
    const host = new FakeHost();
    const s = createDisplayScaling(host);
    const a = s.zoom.subscribe(() => {});
    const b = s.zoom.subscribe(() => {});
    await settle();
    expect(host.listens).toBe(1);
    a();
    expect(host.unlistens).toBe(0);
    b();
    expect(host.unlistens).toBe(1);

    const c = s.zoom.subscribe(() => {});
    await settle();
    expect(host.listens).toBe(2);
    s.auto.set(false);
    expect(host.unlistens).toBe(2);
    host.move();
    vi.advanceTimersByTime(5000);
    await settle();
    s.auto.set(true);
    await settle();
    expect(host.listens).toBe(3);
    c();
  });

  it('does not follow outside the host or with auto-fit off', async () => {
    const browser = new FakeHost();
    browser.host = false;
    const stop = createDisplayScaling(browser).zoom.subscribe(() => {});
    await settle();
    expect([browser.monitorQueries, browser.listens]).toEqual([0, 0]);
    stop();

    localStorage.setItem('fit-to-screen', 'false');
    const host = new FakeHost();
    const stop2 = createDisplayScaling(host).zoom.subscribe(() => {});
    await settle();
    expect([host.monitorQueries, host.listens]).toEqual([0, 0]);
    stop2();
  });

  it('leaves the zoom unchanged when the host knows no monitor', async () => {
    const host = new FakeHost();
    host.monitor = null;
    const s = createDisplayScaling(host);
    const stop = s.zoom.subscribe(() => {});
    await settle();
    expect(s.zoom.value).toBe(100);
    stop();
  });

  it('keeps manual zoom within 30 and 165', () => {
    localStorage.setItem('zoom-val', '35');
    const s = createDisplayScaling(new FakeHost());
    s.setZoom(-5);
    s.setZoom(-5);
    expect(s.zoom.value).toBe(30);
    for (let i = 0; i < 40; i++) s.setZoom(5);
    expect(s.zoom.value).toBe(165);
  });
});
