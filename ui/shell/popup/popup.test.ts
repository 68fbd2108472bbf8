import { get } from 'svelte/store';
import { describe, expect, it } from 'vitest';
import { createFloatingPopups } from './floatingPopups';

describe('floating popups', () => {
  it('opens one popup per modal id; a point becomes a point anchor, an element stays the anchor', () => {
    const popups = createFloatingPopups();
    const View = (() => {}) as never;
    expect(popups.open(View, { pos: [-50, 2000], width: 420, modalId: 'speed' })).toBe('speed');
    expect(popups.open(View, { pos: [10, 10], width: 420, modalId: 'speed' })).toBe(-1);
    const book = document.createElement('div');
    const other = popups.open(View, { pos: book, width: 420, side: 'right', price: 5 });
    expect(get(popups.popups).map((p) => [p.modalId, p.anchor, p.side, p.props])).toEqual([
      ['speed', { x: -50, y: 2000 }, 'left', {}],
      [other, book, 'right', { price: 5 }],
    ]);
    popups.close('speed');
    expect(get(popups.popups)).toHaveLength(1);
  });
});
