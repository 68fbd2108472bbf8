import { apiRequest, type ApiResult } from '../session/api/apiRequest';
import type { TradingIdea } from '../analytics/pivot/types';

export interface ResearchCategory {
  label: string;
  value: number | string;
}

export interface ResearchPost {
  id: number | string;
  title: string;
  preview: string;
  category: string;
  createdAt: string;
  thumbnailSmall: string;
  thumbnail: string;
  isPremium: boolean;
}

export interface ResearchPostDetail {
  title: string;
  content: string;
  category: string;
  author: string;
  createdAt: string;
  pdfLink: string;
  isPremium: boolean;
  tradingIdeas: TradingIdea[];
}

export type EducationKind = 'article' | 'video' | 'class';

export interface EducationCategory {
  value: number | string;
  label: string;
  logo: string;
  isPremium: boolean;
}

export interface EducationVideo {
  id: number | string;
  title: string;
  thumbnailSmall: string;
  /** Missing when the user may not watch it. */
  preview?: string;
  isPremium: boolean;
  category: string;
  createdAt: string;
}

export interface EducationClass {
  educationDate: string;
  levelLogo: string;
  bannerSmall: string;
  title: string;
  type: string;
  level: string;
  isPremium: boolean;
  speaker: string;
  educationTime: string;
  startDate?: string;
  endDate?: string;
  venue: string;
  status: string;
  place: string;
  calendar: string;
  hidePremium: boolean;
}

export interface PagedQuery {
  /** The id of the last item held; absent for the first page. */
  c?: string;
  category?: string;
  q?: string;
}

export const RESEARCH_PAGE_SIZE = 5;

const get = <T>(url: string, signal: AbortSignal, queries?: PagedQuery): Promise<ApiResult<T>> =>
  // Empty query values are dropped by the request.
  apiRequest({ url, method: 'get', queries: queries ? { c: queries.c, category: queries.category, q: queries.q } : undefined, abortSignal: signal });

/** The research desk's posts and the education desk's content. */
export class ResearchService {
  static getResearchCategories(signal: AbortSignal): Promise<ApiResult<ResearchCategory[]>> {
    return get('/analytics/research/category', signal);
  }
  static getEducationSubCategories(signal: AbortSignal, kind: EducationKind): Promise<ApiResult<EducationCategory[]>> {
    return get(`/analytics/research/education/category/${encodeURIComponent(kind)}`, signal);
  }
  static getResearchPostByCategory(signal: AbortSignal, query: PagedQuery): Promise<ApiResult<ResearchPost[]>> {
    return get('/analytics/research/post', signal, query);
  }
  static getResearchPostById(signal: AbortSignal, id: number | string): Promise<ApiResult<ResearchPostDetail>> {
    return get(`/analytics/research/post/${encodeURIComponent(String(id))}`, signal);
  }
  static getEducationArticle(signal: AbortSignal, query: PagedQuery): Promise<ApiResult<ResearchPost[]>> {
    return get('/analytics/research/education/article', signal, query);
  }
  static getEducationArticleById(signal: AbortSignal, id: number | string): Promise<ApiResult<ResearchPostDetail>> {
    return get(`/analytics/research/education/article/${encodeURIComponent(String(id))}`, signal);
  }
  static getEducationVideo(signal: AbortSignal, query: PagedQuery): Promise<ApiResult<EducationVideo[]>> {
    return get('/analytics/research/education/video', signal, query);
  }
  static getEducationClass(signal: AbortSignal, query: Omit<PagedQuery, 'c'>): Promise<ApiResult<EducationClass[]>> {
    return get('/analytics/research/education/class', signal, { category: query.category, q: query.q });
  }
}

// Answers are outside input: each reader keeps what has the right shape and gives every field its type.
const str = (v: unknown): string => (typeof v === 'string' ? v : typeof v === 'number' && Number.isFinite(v) ? String(v) : '');
const idOf = (v: unknown): string => str(v);
const records = (data: unknown): Record<string, unknown>[] =>
  Array.isArray(data) ? data.filter((r): r is Record<string, unknown> => !!r && typeof r === 'object' && !Array.isArray(r)) : [];

export function readCategories(data: unknown): ResearchCategory[] {
  return records(data)
    .filter((r) => str(r.value) !== '')
    .map((r) => ({ label: str(r.label), value: str(r.value) }));
}

export function readEducationCategories(data: unknown): EducationCategory[] {
  return records(data)
    .filter((r) => str(r.value) !== '')
    .map((r) => ({ value: str(r.value), label: str(r.label), logo: str(r.logo), isPremium: r.isPremium === true }));
}

export function readPosts(data: unknown): ResearchPost[] {
  return records(data)
    .filter((r) => idOf(r.id) !== '')
    .map((r) => ({
      id: idOf(r.id),
      title: str(r.title),
      preview: str(r.preview),
      category: str(r.category),
      createdAt: str(r.createdAt),
      thumbnailSmall: str(r.thumbnailSmall),
      thumbnail: str(r.thumbnail),
      isPremium: r.isPremium === true,
    }));
}

export function readPostDetail(data: unknown): ResearchPostDetail {
  const r = data && typeof data === 'object' && !Array.isArray(data) ? (data as Record<string, unknown>) : {};
  return {
    title: str(r.title),
    content: str(r.content),
    category: str(r.category),
    author: str(r.author),
    createdAt: str(r.createdAt),
    pdfLink: str(r.pdfLink),
    isPremium: r.isPremium === true,
    tradingIdeas: records(r.tradingIdeas) as unknown as TradingIdea[],
  };
}

export function readVideos(data: unknown): EducationVideo[] {
  return records(data)
    .filter((r) => idOf(r.id) !== '')
    .map((r) => ({
      id: idOf(r.id),
      title: str(r.title),
      thumbnailSmall: str(r.thumbnailSmall),
      preview: str(r.preview) || undefined,
      isPremium: r.isPremium === true,
      category: str(r.category),
      createdAt: str(r.createdAt),
    }));
}

export function readClasses(data: unknown): EducationClass[] {
  return records(data).map((r) => ({
    educationDate: str(r.educationDate),
    levelLogo: str(r.levelLogo),
    bannerSmall: str(r.bannerSmall),
    title: str(r.title),
    type: str(r.type),
    level: str(r.level),
    isPremium: r.isPremium === true,
    speaker: str(r.speaker),
    educationTime: str(r.educationTime),
    startDate: str(r.startDate) || undefined,
    endDate: str(r.endDate) || undefined,
    venue: str(r.venue),
    status: str(r.status),
    place: str(r.place),
    calendar: str(r.calendar),
    hidePremium: r.hidePremium === true,
  }));
}
