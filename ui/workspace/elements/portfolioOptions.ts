import type { ContextMenuItem } from '../../shell/contextmenu/contextMenu';
import { exportOrderDoneFile } from '../../trading/orderlist/exportOrderDone';

/** The options of the portfolio and order-activity widgets. */
export function portfolioWidgetOptions(): ContextMenuItem[] {
  return [{ label: 'Export Order Done', onClick: () => void exportOrderDoneFile() }];
}
