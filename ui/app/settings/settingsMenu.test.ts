import { describe, expect, it, vi } from 'vitest';
import { clickMenuEntry, INITIAL_MENU_STATE, settingsMenu, type SettingsMenuEntry } from './settingsMenu';

const entry = (key: string) => settingsMenu.find((e) => e.key === key)!;

describe('settings menu', () => {
  it('lists the entries in their order, starting on Account with the counter at 1', () => {
    expect(settingsMenu.map((e) => e.label)).toEqual(['Account', 'General', 'Trading Preferences', 'FAQs', 'Contact Us', 'About']);
    expect(INITIAL_MENU_STATE).toEqual({ selected: 'account', count: 1 });
  });

  it.each([
    { name: 'another page is selected', from: 'account', click: 'general', selected: 'general', runs: false },
    { name: 'the selected page only counts', from: 'account', click: 'account', selected: 'account', runs: false },
    { name: 'an action runs and the page stays', from: 'contact', click: 'faq', selected: 'contact', runs: true },
  ])('$name', ({ from, click, selected, runs }) => {
    const action = vi.fn();
    const clicked: SettingsMenuEntry = click === 'faq' ? { ...entry('faq'), action } : entry(click);
    const out = clickMenuEntry({ selected: from as SettingsMenuEntry['key'], count: 4 }, clicked);
    expect(out.state).toEqual({ selected, count: 5 });
    out.run?.();
    expect(action).toHaveBeenCalledTimes(runs ? 1 : 0);
  });
});
