import { get } from 'svelte/store';
import { describe, expect, it } from 'vitest';
import { createFloatingPopups, placePopup } from './floatingPopups';

const inner = { width: 1600, height: 900 };
const box = (left: number, top: number, w = 300) => ({ left, right: left + w, top });

describe('floating popup placement', () => {
  it.each([
    ['left of the anchor when it fits', box(800, 100), 'left', inner, [378, 100]],
    ['an anchor 100 px from the left edge: at its right edge + 2', box(100, 100), 'left', inner, [402, 100]],
    ['right of the anchor when it fits', box(100, 100), 'right', inner, [402, 100]],
    ['right side not fitting: to the left', box(1300, 100), 'right', inner, [878, 100]],
    ['top 50 px above the bottom: at inner height - 230', box(800, 850), 'left', inner, [378, 670]],
    ['a window narrower than both sides: inside it, never negative', box(100, 100, 250), 'left', { width: 500, height: 900 }, [80, 100]],
    ['a window lower than the room kept: at the top, never negative', box(800, 100), 'left', { width: 1600, height: 150 }, [378, 0]],
    ['a window narrower than the popup: at its left edge', box(10, 10, 100), 'right', { width: 300, height: 900 }, [0, 10]],
  ] as const)('%s', (_name, b, side, win, want) => {
    expect(placePopup(b, 420, side, win)).toEqual(want);
  });

  it('opens one popup per modal id, and a point is kept inside the window', () => {
    const popups = createFloatingPopups(() => inner);
    const View = (() => {}) as never;
    expect(popups.open(View, { pos: [-50, 2000], width: 420, modalId: 'speed' })).toBe('speed');
    expect(popups.open(View, { pos: [10, 10], width: 420, modalId: 'speed' })).toBe(-1);
    const other = popups.open(View, { pos: [10, 10], width: 420, price: 5 });
    expect(get(popups.popups).map((p) => [p.modalId, p.pos, p.props])).toEqual([
      ['speed', [0, 899], {}],
      [other, [10, 10], { price: 5 }],
    ]);
    popups.close('speed');
    expect(get(popups.popups)).toHaveLength(1);
  });
});
