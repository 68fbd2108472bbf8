import { formatDate } from '../shell/format/date';
import type { ResearchPost } from './researchService';

export const NO_IMAGE_FEED = '/no-image-feed.svg';

/** A row of the post list: the post and what a click on it does. */
export interface PostRow {
  post: ResearchPost;
  select: (post: ResearchPost) => void;
}

export const postPicture = (post: Pick<ResearchPost, 'thumbnailSmall'>): string => post.thumbnailSmall || NO_IMAGE_FEED;
export const postDate = (post: Pick<ResearchPost, 'createdAt'>): string => formatDate(post.createdAt, { lang: 'id-ID' });
