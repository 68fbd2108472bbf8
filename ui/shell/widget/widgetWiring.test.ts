import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ReloadPause, WidgetWiring, type ChoiceRule } from './widgetWiring.svelte';

const CHANNELS = ['', '1', '2', '3'];
const read = (raw: unknown) => (typeof raw === 'string' && CHANNELS.includes(raw) ? raw : '');

function rule(saved: unknown) {
  const followed: string[] = [];
  const savedValues: string[] = [];
  let stored = saved;
  const r: ChoiceRule<string> = {
    saved: () => stored,
    read,
    follow: (v) => followed.push(v),
    save: (v) => {
      savedValues.push(v);
      stored = v;
    },
  };
  return { r, followed, savedValues };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('widget wiring', () => {
  it.each([
    { saved: undefined, picks: [], channel: '', followed: [''], saves: [] },
    { saved: '3', picks: [], channel: '3', followed: ['3'], saves: [] },
    { saved: '12', picks: [], channel: '', followed: [''], saves: [''] },
    { saved: 7, picks: [], channel: '', followed: [''], saves: [''] },
    { saved: '3', picks: ['2'], channel: '2', followed: ['3', '2'], saves: ['2'] },
    { saved: '3', picks: ['3'], channel: '3', followed: ['3', '3'], saves: [] },
    { saved: '', picks: ['1', 'x'], channel: '', followed: ['', '1', ''], saves: ['1', ''] },
  ])('saved $saved, picked $picks: channel "$channel", followed $followed, saved $saves', ({ saved, picks, channel, followed, saves }) => {
    const made = rule(saved);
    const wiring = new WidgetWiring({ channel: made.r, initial: '' });
    for (const p of picks) wiring.channel = p;
    expect(wiring.channel).toBe(channel);
    expect(made.followed).toEqual(followed);
    expect(made.savedValues).toEqual(saves);
  });

  it('without a kept channel the choice is only the selector\'s own', () => {
    const wiring = new WidgetWiring<string>({ initial: '' });
    wiring.channel = '4';
    expect(wiring.channel).toBe('4');
  });

  it('a reload counts once and rests 2000 ms; presses while resting do nothing', async () => {
    const pause = new ReloadPause();
    pause.reload();
    pause.reload();
    expect(pause.count).toBe(2);
    expect(pause.paused).toBe(true);
    await vi.advanceTimersByTimeAsync(1999);
    pause.reload();
    expect(pause.count).toBe(2);
    await vi.advanceTimersByTimeAsync(1);
    expect(pause.paused).toBe(false);
    pause.reload();
    expect(pause.count).toBe(3);
    pause.dispose();
    await vi.advanceTimersByTimeAsync(5000);
    expect(pause.paused).toBe(true);
  });
});
