import { afterEach, describe, expect, it } from 'vitest';
import { deliberatePress } from './deliberatePress';

afterEach(() => {
  document.body.innerHTML = '';
});

function block(doubleClick?: () => boolean) {
  document.body.innerHTML = '<div><button type="button">Send</button><span>text</span></div>';
  const root = document.body.firstElementChild as HTMLElement;
  const button = root.querySelector('button')!;
  const presses: string[] = [];
  button.addEventListener('click', (e) => presses.push(`click ${e.detail}`));
  button.addEventListener('keydown', (e) => {
    // A browser presses a button on Enter's keydown unless that was cancelled.
    if (e.key === 'Enter' && !e.defaultPrevented) presses.push('enter');
  });
  const handle = deliberatePress(root, doubleClick ? { doubleClick } : undefined);
  return { root, button, presses, handle };
}

const key = (el: Element, repeat: boolean, k = 'Enter') =>
  el.dispatchEvent(new KeyboardEvent('keydown', { key: k, repeat, bubbles: true, cancelable: true }));
const click = (el: Element, detail: number) => el.dispatchEvent(new MouseEvent('click', { detail, bubbles: true, cancelable: true }));

describe('deliberatePress', () => {
  it('lets a fresh Enter and a single click through, never a key repeat', () => {
    const { button, presses } = block();
    key(button, false);
    key(button, true);
    key(button, true);
    key(button, true, ' ');
    click(button, 1);
    expect(presses).toEqual(['enter', 'click 1']);
  });

  it.each([
    { name: 'by default', doubleClick: undefined, presses: ['click 1'] },
    { name: 'while double clicks do not count', doubleClick: () => false, presses: ['click 1'] },
    { name: 'while double clicks count', doubleClick: () => true, presses: ['click 1', 'click 2'] },
  ])('the second click of a double click $name', ({ doubleClick, presses: expected }) => {
    const { button, presses } = block(doubleClick);
    click(button, 1);
    click(button, 2);
    expect(presses).toEqual(expected);
  });

  it('leaves what is no control alone, and everything once destroyed', () => {
    const { root, button, presses, handle } = block();
    const text = root.querySelector('span')!;
    let clicks = 0;
    text.addEventListener('click', () => clicks++);
    click(text, 2);
    expect(clicks).toBe(1);
    (handle as { destroy(): void }).destroy();
    key(button, true);
    click(button, 2);
    expect(presses).toEqual(['enter', 'click 2']);
  });
});
