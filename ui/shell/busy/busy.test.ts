import { get } from 'svelte/store';
import { expect, it } from 'vitest';
import { busy, setBusy } from './busy';

it('sets and returns the busy flag', () => {
  expect(get(busy)).toBe(false);
  expect(setBusy(true)).toBe(true);
  expect(get(busy)).toBe(true);
  expect(setBusy(false)).toBe(false);
  expect(get(busy)).toBe(false);
});
