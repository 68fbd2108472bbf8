import { openExternal } from '../../shell/host/openExternal';
import { lazyView } from '../../shell/lazy/lazyView';
import { openLazyModal } from '../../shell/lazy';
import { openCompanyWindow } from '../../shell/modal/companyWindow';
import { feedClick, type FeedItem } from './feed';

const NewsDetailDialog = lazyView(() => import('./NewsDetailDialog.svelte'));

/** A click on a row of the news list. */
export function openFeedItem(item: FeedItem): void {
  const action = feedClick(item);
  if (action.kind === 'company') openCompanyWindow({ code: action.code });
  else if (action.kind === 'link') openExternal(action.url);
  else openLazyModal(NewsDetailDialog, { feed: item });
}
