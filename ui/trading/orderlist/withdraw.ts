import { setBusy } from '../../shell/busy/busy';
import { lazyView } from '../../shell/lazy/lazyView';
import { openLazyModal } from '../../shell/lazy';
import { toastStore } from '../../shell/toast/toastStore';
import type { ApiResult } from '../../session/api/apiRequest';
import { moneyFailureText } from '../../session/api/failureText';
import { followOrderAnswer } from '../orders/tradeLink';
import { orderService } from '../orders/orderService';
import { batchShortfall } from '../orders/batchResult';
import type { Order } from '../orders/types';
import { settingsStore } from '../settings';
import type { WithdrawType } from './orderList';
import { sendWithdrawal, type CancelService } from './send';

export { sendWithdrawal, type CancelService } from './send';

export interface CancelDeps {
  service?: CancelService;
  showError?: (message: string) => void;
  /** A withdrawal the server took for only some of the orders. */
  showPartial?: (message: string) => void;
  busy?: (on: boolean) => void;
}

/**
 * Withdraws without asking, under the busy overlay; the trade connection's order events update the lists.
 * Resolves whether the server took it.
 */
export async function cancelOrders(
  code: string,
  orders: readonly Order[],
  type: WithdrawType,
  price?: number,
  deps: CancelDeps = {},
): Promise<boolean> {
  const busy = deps.busy ?? setBusy;
  busy(true);
  let answer: ApiResult<unknown>;
  try {
    answer = await sendWithdrawal(deps.service ?? orderService, code, orders, type, price);
  } catch {
    answer = { success: false, code: 501, message: 'REQUEST_FAILED', lost: true };
  } finally {
    busy(false);
  }
  followOrderAnswer(answer);
  if (!answer.success) (deps.showError ?? ((m) => toastStore.error(m)))(moneyFailureText(answer));
  const partial = batchShortfall(answer, 'withdrawn', orders.length);
  if (partial) (deps.showPartial ?? ((m) => toastStore.warning(m)))(partial);
  return answer.success;
}

const CancelOrderConfirmDialog = lazyView(() => import('./CancelOrderConfirmDialog.svelte'));
const WITHDRAW_CONFIRM_ID = 'withdraw-confirm';

export interface WithdrawRequest {
  orders: readonly Order[];
  type: WithdrawType;
  code?: string;
  price?: number;
  /** Whether the orders were withdrawn (false too when the confirmation was closed). */
  onDone?: (ok: boolean) => void;
}

/** The one withdrawal path of every surface: asked first while the `cancelConfirm` preference is on. */
export function withdrawOrders({ orders, type, code = 'ALL', price, onDone }: WithdrawRequest): void {
  if (orders.length === 0) {
    toastStore.error('No inprogress trx');
    return;
  }
  if (!settingsStore.field('cancelConfirm').value) {
    void cancelOrders(code, orders, type, price).then((ok) => onDone?.(ok));
    return;
  }
  // One confirmation at a time: a second press while one is open (a key repeat, another surface) adds none.
  openLazyModal(CancelOrderConfirmDialog, {
    modalId: WITHDRAW_CONFIRM_ID,
    orders: [...orders],
    type,
    code,
    price,
    onClose: (confirmed: boolean) => onDone?.(confirmed),
  });
}
