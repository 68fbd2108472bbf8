import { describe, expect, it } from 'vitest';
import { useWindowSize } from './windowSize';

function resizeTo(width: number, height: number) {
  Object.defineProperty(window, 'innerWidth', { configurable: true, value: width });
  Object.defineProperty(window, 'innerHeight', { configurable: true, value: height });
  window.dispatchEvent(new Event('resize'));
}

describe('useWindowSize', () => {
  it('reads at creation, again when followed, and on every resize until the last reader goes', () => {
    resizeTo(1024, 720);
    const size = useWindowSize();
    expect([size.width, size.height]).toEqual([1024, 720]);

    resizeTo(1280, 800);
    const heard: string[] = [];
    const stop = size.subscribe((s) => heard.push(`${s.width}x${s.height}`));
    expect(heard).toEqual(['1280x800']);
    resizeTo(1440, 900);
    expect(heard).toEqual(['1280x800', '1440x900']);
    expect(size.width).toBe(1440);

    stop();
    resizeTo(800, 600);
    expect(heard).toHaveLength(2);
  });
});
