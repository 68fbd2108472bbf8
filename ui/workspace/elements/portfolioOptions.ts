import { openCashModal } from '../../portfolio/cash/open';
import type { ContextMenuItem } from '../../shell/contextmenu/contextMenu';
import { exportOrderDoneFile } from '../../trading/orderlist/exportOrderDone';

/** The options of the portfolio and order-activity widgets. */
export function portfolioWidgetOptions(): ContextMenuItem[] {
  return [
    { label: 'Cash Deposit', onClick: () => void openCashModal('deposit') },
    { label: 'Cash Withdrawal', onClick: () => void openCashModal('withdraw') },
    { label: 'Export Order Done', onClick: () => void exportOrderDoneFile() },
  ];
}
