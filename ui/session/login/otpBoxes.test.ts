import { describe, expect, it } from 'vitest';
import { arrowFrom, backspaceInBox, emptyBoxes, otpComplete, pasteIntoBoxes, typeIntoBox } from './otpBoxes';

const boxes = (s: string) => s.split('').map((c) => (c === '_' ? '' : c));

describe('typing into a box', () => {
  it.each([
    // [before, index, value after the edit, inserted, after, focus]
    ['______', 0, '7', '7', '7_____', 1],
    ['7_____', 0, '78', '8', '8_____', 1],
    ['12345_', 5, '6', '6', '123456', 'submit'],
    ['1_____', 0, '1a', 'a', '1_____', null],
    ['1_____', 0, '', null, '______', null],
    ['______', 2, 'x9y', undefined, '__9___', 3],
    // Typed before the held digit: the new digit is kept.
    ['7_____', 0, '37', '3', '3_____', 1],
    ['17____', 1, '47', '4', '14____', 2],
    ['7_____', 0, '37', null, '3_____', 1],
    ['7_____', 0, '73', undefined, '3_____', 1],
    ['7_____', 0, '77', '7', '7_____', 1],
  ] as const)('%s at %i with %s', (before, index, value, inserted, after, focus) => {
    expect(typeIntoBox(boxes(before), index, value, inserted)).toEqual({ boxes: boxes(after), focus });
  });
});

describe('backspace and arrows', () => {
  it('backspace in an empty box clears the previous one and moves there', () => {
    expect(backspaceInBox(boxes('123___'), 3)).toEqual({ boxes: boxes('12____'), focus: 2 });
  });

  it('backspace in a filled box or in the first box is left to the field', () => {
    expect(backspaceInBox(boxes('123___'), 2)).toBeNull();
    expect(backspaceInBox(boxes('______'), 0)).toBeNull();
  });

  it.each([
    [0, 'ArrowLeft', 0],
    [3, 'ArrowLeft', 2],
    [3, 'ArrowRight', 4],
    [5, 'ArrowRight', 5],
  ] as const)('%i %s -> %i', (from, key, to) => {
    expect(arrowFrom(from, key)).toBe(to);
  });
});

describe('paste', () => {
  it('six digits among other characters fill the boxes in order and focus the submit button', () => {
    expect(pasteIntoBoxes('code: 12-34 56!')).toEqual({ boxes: boxes('123456'), focus: 'submit' });
  });

  it('two digits fill two boxes, empty the rest and focus the third', () => {
    expect(pasteIntoBoxes('a1b2')).toEqual({ boxes: boxes('12____'), focus: 2 });
  });

  it('takes at most six digits', () => {
    expect(pasteIntoBoxes('123456789')?.boxes).toEqual(boxes('123456'));
  });

  it('a paste without digits changes nothing', () => {
    expect(pasteIntoBoxes('abc')).toBeNull();
  });
});

it('complete only with six digits', () => {
  expect(otpComplete(boxes('123456'))).toBe(true);
  expect(otpComplete(boxes('12345_'))).toBe(false);
  expect(otpComplete(emptyBoxes())).toBe(false);
});
