import { formatDate } from '../../shell/format/date';
import type { EducationClass, EducationKind, EducationVideo } from '../researchService';
import { linkAddress, videoPlayerAddress } from '../researchRules';

export type EducationSize = 'sm' | 'md' | 'lg';

export const EDUCATION_TABS: readonly { value: EducationKind; label: string }[] = [
  { value: 'article', label: 'Article' },
  { value: 'video', label: 'Video' },
  { value: 'class', label: 'Events & Classes' },
];

/** A tab value that is no tab's reads as "article". */
export const readEducationTab = (v: unknown): EducationKind => EDUCATION_TABS.find((t) => t.value === v)?.value ?? 'article';

/** The browser's size class by the widget's width: "lg" over 870, "md" over 630, else (or without a width) "sm". */
export function educationSize(width: number | null | undefined): EducationSize {
  if (typeof width !== 'number' || !Number.isFinite(width)) return 'sm';
  return width > 870 ? 'lg' : width > 630 ? 'md' : 'sm';
}

// Whole class names, so the stylesheet build finds them.
export const VIDEO_COLUMNS: Record<EducationSize, string> = { sm: 'grid-cols-1', md: 'grid-cols-2', lg: 'grid-cols-3' };
export const CLASS_COLUMNS: Record<EducationSize, string> = { sm: 'grid-cols-2', md: 'grid-cols-3', lg: 'grid-cols-4' };

export const PREMIUM_WARNING = 'Premium content, please increase your transaction value to unlock';

export type VideoClick = { kind: 'warn' } | { kind: 'play'; url: string };

/** A video plays in the viewer when its player page may be framed; any other video warns. */
export function videoClick(video: Pick<EducationVideo, 'preview'>): VideoClick {
  const url = videoPlayerAddress(video.preview);
  return url ? { kind: 'play', url } : { kind: 'warn' };
}

/** The lock card stands in for the picture of a premium video the user may not watch. */
export const videoLocked = (video: Pick<EducationVideo, 'isPremium' | 'preview'>): boolean => video.isPremium && !video.preview;

export type ClassAction = { kind: 'disabled' } | { kind: 'warn' } | { kind: 'open'; url: string };

/** The main button of an event: disabled while "Coming Soon" or without a link address, a warning when premium is hidden. */
export function classMainAction(ev: Pick<EducationClass, 'status' | 'hidePremium' | 'place'>): ClassAction {
  if (ev.status === 'Coming Soon') return { kind: 'disabled' };
  if (ev.hidePremium) return { kind: 'warn' };
  const url = linkAddress(ev.place);
  return url ? { kind: 'open', url } : { kind: 'disabled' };
}

/** The calendar entry's link address (http(s), mailto or tel), or null. */
export const calendarAddress = (ev: Pick<EducationClass, 'calendar'>): string | null => linkAddress(ev.calendar);

/** The date badge's lines: the day and month of the event ("id-ID", no year), one part per line. */
export function dateBadgeLines(date: string): string[] {
  const text = formatDate(date, { lang: 'id-ID', year: 'hide', placeholder: '' });
  return text.split(' ').filter(Boolean);
}
