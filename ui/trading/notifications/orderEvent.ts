import type { OrderFrame } from '../../stream/parse/tradeFrames';
import type { Order } from '../orders/types';
import type { TradeAudioKey, TradeNotifLevel } from '../settings/types';
import type { NotificationType } from './notificationStrip';

export interface StripEntry {
  /** Missing: a new counter number. */
  id?: string;
  type: NotificationType;
  parts: string[];
}

export interface OrderEventOutcome {
  /** In the order they play. */
  sounds: TradeAudioKey[];
  entries: StripEntry[];
}

/** One entry per order for a withdrawal (or its refusal) while it is shown. */
export const WITHDRAW_ID_SUFFIX = '_WITHDRAW';

const refusedWithdrawal = (frame: OrderFrame) => frame.status === '' && frame.message !== '';

/**
 * What one merged order frame gives on the strip and in sound, by the user's notification level. `order`
 * is the order as the frame left it; `isNew` whether the frame brought it.
 */
export function orderEventOutcome(frame: OrderFrame, order: Order, isNew: boolean, level: TradeNotifLevel): OrderEventOutcome {
  const out: OrderEventOutcome = { sounds: [], entries: [] };
  if (level === 'Silent') return out;
  if (order.status === 'OPEN') out.sounds.push('general');
  if (!isNew && frame.action !== 'M' && frame.action !== 'W' && frame.status !== 'BAD') return out;

  const where = `${order.code}@${frame.price}`;
  const match = () => {
    out.sounds.push('match');
    const label = order.done !== order.qty ? 'PARTIAL MATCH' : order.status;
    out.entries.push({ id: `${order.id}_${label}`, type: 'success', parts: [label, order.type, where, `${frame.done}L`] });
  };
  const withdrawRefused = () => {
    out.sounds.push('bad');
    out.entries.push({ type: 'error', parts: ['WITHDRAW', frame.message] });
  };
  const status = () => {
    const bad = order.status === 'BAD';
    if (bad) out.sounds.push('bad');
    const parts = [order.status, order.type, where, `${frame.qty}L`];
    if (bad && frame.message) parts.push(frame.message);
    const type: NotificationType = bad ? 'error' : order.status === 'WITHDRAWN' ? 'warning' : 'info';
    const withdrawal = frame.action === 'W' || (frame.action === 'R' && frame.fromWithdraw);
    out.entries.push(withdrawal ? { id: `${order.id}${WITHDRAW_ID_SUFFIX}`, type, parts } : { type, parts });
  };

  if (frame.action === 'M') match();
  else if (level === 'Essentials') {
    if (frame.action === 'W' && refusedWithdrawal(frame)) withdrawRefused();
    else if (order.status === 'BAD') status();
  } else if (frame.action === 'W') {
    if (refusedWithdrawal(frame)) withdrawRefused();
    else status();
  } else status();
  return out;
}
