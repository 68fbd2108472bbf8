import { describe, expect, it } from 'vitest';
import { frameMinSize, resizeTo, shownSize, snapPosition, toCanvas } from './geometry';

const A = { x: 100, y: 50, w: 300, h: 200 };
const B = { w: 325, h: 150 };

describe('snapping a dragged widget', () => {
  it.each([
    { proposed: [405, 100], lands: [406, 100], why: "left edge 5 px right of A's right edge" },
    { proposed: [409, 100], lands: [409, 100], why: 'out of reach (9 px)' },
    { proposed: [395, 100], lands: [406, 100], why: '5 px over A' },
    { proposed: [405, 300], lands: [405, 300], why: 'no vertical overlap' },
    { proposed: [200, 255], lands: [200, 256], why: "top 5 px under A's bottom" },
    { proposed: [100, 50 - 150], lands: [100, -100], why: 'bottom edge touching A only counts for the other axis' },
    { proposed: [405, 50 - 150], lands: [406, -100], why: 'touching edges overlap' },
    { proposed: [-30, 10], lands: [-30, 10], why: 'the canvas edge does not snap' },
  ])('$why: ($proposed) -> ($lands)', ({ proposed, lands }) => {
    expect(snapPosition([A], B, proposed[0]!, proposed[1]!)).toEqual({ x: lands[0], y: lands[1] });
  });

  it('takes the first widget in list order on each axis', () => {
    const C = { x: 0, y: 0, w: 403, h: 200 };
    expect(snapPosition([A, C], B, 401, 100)).toEqual({ x: 406, y: 100 });
    expect(snapPosition([C, A], B, 401, 100)).toEqual({ x: 409, y: 100 });
    const above = { x: 380, y: 0, w: 200, h: 95 };
    expect(snapPosition([A, above], B, 402, 100)).toEqual({ x: 406, y: 101 });
  });
});

describe('frame size and resizing', () => {
  it.each([
    { min: undefined, size: { w: 100, h: 100 }, shown: { w: 230, h: 180 } },
    { min: { w: 500, h: 200 }, size: { w: 325, h: 630 }, shown: { w: 500, h: 630 } },
    { min: { w: 100, h: 100 }, size: { w: 240, h: 190 }, shown: { w: 240, h: 190 } },
    { min: { w: 280, h: 350 }, size: { w: Number.NaN, h: 400 }, shown: { w: 280, h: 400 } },
  ])('minimum $min and record $size show $shown', ({ min, size, shown }) => {
    expect(shownSize(size, frameMinSize(min))).toEqual(shown);
  });

  const frame = { x: 100, y: 100, w: 400, h: 300 };
  const min = frameMinSize({ w: 280, h: 200 });
  it.each([
    { dir: 'r' as const, pointer: { x: 600, y: 900 }, size: { w: 500, h: 300 } },
    { dir: 'b' as const, pointer: { x: 900, y: 350 }, size: { w: 400, h: 250 } },
    { dir: 'br' as const, pointer: { x: 450, y: 450 }, size: { w: 350, h: 350 } },
    { dir: 'r' as const, pointer: { x: -300, y: 0 }, size: { w: 400, h: 300 } },
    { dir: 'r' as const, pointer: { x: 0, y: 0 }, size: { w: 280, h: 300 } },
    { dir: 'br' as const, pointer: { x: 150, y: 120 }, size: { w: 280, h: 200 } },
  ])('handle $dir at ($pointer.x, $pointer.y) gives $size.w x $size.h', ({ dir, pointer, size }) => {
    expect(resizeTo(dir, frame, pointer, min)).toEqual(size);
  });

  it('turns client positions into canvas positions through the scroll', () => {
    const canvas = { getBoundingClientRect: () => ({ left: 80, top: 60 }) as DOMRect, scrollLeft: 20, scrollTop: 300 };
    expect(toCanvas(canvas, 100, 100)).toEqual({ x: 40, y: 340 });
  });
});
