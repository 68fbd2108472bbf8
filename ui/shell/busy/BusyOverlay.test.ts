import { flushSync, mount, unmount } from 'svelte';
import { afterEach, expect, it } from 'vitest';
import BusyOverlay from './BusyOverlay.svelte';
import { setBusy } from './busy';

afterEach(() => {
  setBusy(false);
  document.body.innerHTML = '';
});

it('a busy window ignores key presses as well as the pointer; an idle one passes them on', () => {
  const host = mount(BusyOverlay, { target: document.body });
  const button = document.createElement('button');
  document.body.appendChild(button);
  const seen: string[] = [];
  for (const type of ['keydown', 'keyup'] as const) button.addEventListener(type, (e) => seen.push(`${type} ${e.key}`));
  const send = (type: 'keydown' | 'keyup') => button.dispatchEvent(new KeyboardEvent(type, { key: 'Enter', bubbles: true, cancelable: true }));

  setBusy(true);
  flushSync();
  expect(send('keydown')).toBe(false);
  expect(seen).toEqual([]);
  send('keyup');
  seen.length = 0;

  setBusy(false);
  flushSync();
  expect(send('keydown')).toBe(true);
  send('keyup');
  expect(seen).toEqual(['keydown Enter', 'keyup Enter']);
  void unmount(host);
});
