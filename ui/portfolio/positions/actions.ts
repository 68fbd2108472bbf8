import type { ContextMenuItem } from '../../shell/contextmenu/contextMenu';
import { openCompanyWindow } from '../../shell/modal/companyWindow';
import type { Position } from '../../trading/positions/types';

/** Opens the stock window on its order tab with a side. */
export function tradeStock(code: string, side: 'BUY' | 'SELL'): boolean {
  return openCompanyWindow({ code, initTab: 'order', initType: side });
}

/** The entries of a position row's menu (right click and the more button). */
export function positionMenu(p: Position, openDetail: (p: Position) => void): ContextMenuItem[] {
  return [
    { label: 'View Stock Details', icon: 'lucide:chart-candlestick', onClick: () => tradeStock(p.code, 'SELL') },
    { label: 'Portfolio Detail', icon: 'lucide:info', onClick: () => openDetail(p) },
    { label: `Sell ${p.code}`, icon: 'lucide:arrow-down', onClick: () => tradeStock(p.code, 'SELL') },
    { label: `Buy ${p.code}`, icon: 'lucide:arrow-up', onClick: () => tradeStock(p.code, 'BUY') },
  ];
}
