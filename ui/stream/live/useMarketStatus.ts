import type { Holder } from '../../shell/format/holder';
import { onOwnerDestroy } from '../../shell/format/holder';
import { readonlyHolder, settable } from '../../shell/store/settable';
import type { MarketStatus } from '../parse/status';
import {
  isMarketClosed,
  isMarketClosing,
  marketInfo,
  showsBestOrder,
  showsTheoreticalPrice,
  type MarketInfo,
  type MarketStatusStore,
} from './marketStatusStore';
import { marketStatusStore } from './stores';

export interface MarketStatusView {
  loading: Holder<boolean>;
  error: Holder<string>;
  data: Holder<MarketStatus | undefined>;
  prev: Holder<MarketStatus | undefined>;
  isClosed: Holder<boolean>;
  showTheo: Holder<boolean>;
  showBestOrder: Holder<boolean>;
  isClosing: Holder<boolean>;
  info: Holder<MarketInfo>;
  destroy(): void;
}

export function useMarketStatus(store: Pick<MarketStatusStore, 'subscribe'> = marketStatusStore): MarketStatusView {
  const loading = settable(true);
  const error = settable('');
  const data = settable<MarketStatus | undefined>(undefined);
  const prev = settable<MarketStatus | undefined>(undefined);
  const isClosed = settable(true);
  const showTheo = settable(false);
  const showBestOrder = settable(false);
  const isClosing = settable(false);
  const info = settable<MarketInfo>('closed');

  const remove = store.subscribe((report, isLoading, message) => {
    loading.set(isLoading);
    error.set(message);
    // A report without a status keeps the last known one.
    if (!report) return;
    data.set(report.current);
    prev.set(report.prev);
    isClosed.set(isMarketClosed(report.current));
    showTheo.set(showsTheoreticalPrice(report.current));
    showBestOrder.set(showsBestOrder(report.current));
    isClosing.set(isMarketClosing(report.current));
    info.set(marketInfo(report.current, report.prev));
  });
  onOwnerDestroy(remove);
  return {
    loading: readonlyHolder(loading),
    error: readonlyHolder(error),
    data: readonlyHolder(data),
    prev: readonlyHolder(prev),
    isClosed: readonlyHolder(isClosed),
    showTheo: readonlyHolder(showTheo),
    showBestOrder: readonlyHolder(showBestOrder),
    isClosing: readonlyHolder(isClosing),
    info: readonlyHolder(info),
    destroy: remove,
  };
}
