import { openCompanyWindow } from '../../shell/modal/companyWindow';
import { toastStore } from '../../shell/toast/toastStore';
import { withdrawOrders } from '../../trading/orderlist/withdraw';
import { openSpeedOrder } from '../../trading/speed/openSpeedOrder';
import { openOrderQueue } from '../queue/openOrderQueue';
import type { OrderBookActions } from './actions';

/** What the book's clicks open wherever the widget is placed. */
export const bookActions: OrderBookActions = {
  openQueue: (company, side, price) => openOrderQueue(company, side, price),
  openSpeedOrder: (company, price, anchor) => void openSpeedOrder(company, price, anchor),
  openCompany: (code, init) => void openCompanyWindow({ code, ...init }),
  withdraw: (company, orders, side, price) =>
    withdrawOrders({ orders, type: side === 'buy' ? 'BUY' : 'SELL', code: company.code, price }),
  showError: (message) => toastStore.error(message),
};
