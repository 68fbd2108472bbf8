import { describe, expect, it } from 'vitest';
import { calendarAddress, classMainAction, dateBadgeLines, educationSize, readEducationTab, videoClick, videoLocked } from './educationRules';

describe('education rules', () => {
  it.each([
    [900, 'lg'],
    [871, 'lg'],
    [870, 'md'],
    [640, 'md'],
    [630, 'sm'],
    [500, 'sm'],
    [undefined, 'sm'],
    [Number.NaN, 'sm'],
  ])('a widget %s wide is "%s"', (w, size) => {
    expect(educationSize(w)).toBe(size);
  });

  it('reads an unknown tab as the article tab', () => {
    expect(['article', 'video', 'class', 'classes', undefined].map(readEducationTab)).toEqual(['article', 'video', 'class', 'article', 'article']);
  });

  it.each([
    [{ preview: 'https://v.invalid/p/1' }, { kind: 'play', url: 'https://v.invalid/p/1?modestbranding=1&rel=0&showinfo=0&controls=1' }],
    [{ preview: 'https://v.invalid/p/1?t=3' }, { kind: 'play', url: 'https://v.invalid/p/1?t=3&modestbranding=1&rel=0&showinfo=0&controls=1' }],
    [{ preview: undefined }, { kind: 'warn' }],
    [{ preview: 'javascript:alert(1)' }, { kind: 'warn' }],
  ])('a video %j on click: %j', (video, action) => {
    expect(videoClick(video)).toEqual(action);
  });

  it('shows the lock card only for a premium video without a player', () => {
    expect([
      videoLocked({ isPremium: true, preview: undefined }),
      videoLocked({ isPremium: true, preview: 'https://v.invalid/p' }),
      videoLocked({ isPremium: false, preview: undefined }),
    ]).toEqual([true, false, false]);
  });

  it.each([
    [{ status: 'Register', hidePremium: false, place: 'https://e.invalid/a?x=1' }, { kind: 'open', url: 'https://e.invalid/a?x=1' }],
    [{ status: 'Coming Soon', hidePremium: false, place: 'https://e.invalid/a' }, { kind: 'disabled' }],
    [{ status: 'Coming Soon', hidePremium: true, place: 'https://e.invalid/a' }, { kind: 'disabled' }],
    [{ status: 'Register', hidePremium: true, place: 'https://e.invalid/a' }, { kind: 'warn' }],
    [{ status: 'Register', hidePremium: false, place: 'javascript:alert(1)' }, { kind: 'disabled' }],
    [{ status: 'Register', hidePremium: false, place: 'mailto:a@b.c' }, { kind: 'open', url: 'mailto:a@b.c' }],
    [{ status: 'Register', hidePremium: false, place: ' tel:+62215550100 ' }, { kind: 'open', url: 'tel:+62215550100' }],
    [{ status: 'Register', hidePremium: false, place: 'data:text/html,x' }, { kind: 'disabled' }],
    [{ status: 'Register', hidePremium: false, place: 'Jakarta Convention Center' }, { kind: 'disabled' }],
  ])('an event %j: main button %j', (ev, action) => {
    expect(classMainAction(ev)).toEqual(action);
  });

  it('opens calendars as http(s), mailto and tel only', () => {
    expect(
      ['https://c.invalid/add?e=1', 'mailto:events@c.invalid', 'tel:1500-000', 'data:text/html,x', 'javascript:x()', '/relative', ''].map((calendar) =>
        calendarAddress({ calendar }),
      ),
    ).toEqual(['https://c.invalid/add?e=1', 'mailto:events@c.invalid', 'tel:1500-000', null, null, null, null]);
  });

  it('splits the date badge into its parts, without the year', () => {
    expect(dateBadgeLines('2026-12-19')).toEqual(['19', 'Des']);
    expect(dateBadgeLines('not a date')).toEqual([]);
  });
});
