import { flushSync, mount, unmount } from 'svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';
import StepperRow from './StepperRow.svelte';

let mounted: ReturnType<typeof mount> | undefined;

afterEach(() => {
  if (mounted) void unmount(mounted);
  mounted = undefined;
  document.body.innerHTML = '';
});

function row(props: Record<string, unknown>) {
  const onchange = vi.fn();
  mounted = mount(StepperRow, { target: document.body, props: { label: 'Field', value: 0, onchange, ...props } });
  flushSync();
  const input = document.querySelector('input')!;
  const type = (text: string) => {
    input.value = text;
    input.dispatchEvent(new Event('input', { bubbles: true }));
    flushSync();
  };
  return { input, type, onchange };
}

describe('an automated-order stepper row', () => {
  it.each([
    { name: 'a stop percentage above 100', props: { format: false, max: 100 }, typed: '150', used: 100 },
    { name: 'a negative custom price', props: { format: false, price: true }, typed: '-5', used: 0 },
    { name: 'a percentage within range', props: { format: false, max: 100 }, typed: '7', used: 7 },
    { name: 'a formatted lot above its bound', props: { max: 60 }, typed: '75', used: 60 },
  ])('$name: the form uses what the field shows', ({ props, typed, used }) => {
    const { input, type, onchange } = row(props);
    type(typed);
    expect(onchange).toHaveBeenLastCalledWith(used);
    expect(Number(input.value.replace(/,/g, ''))).toBe(used);
  });
});
