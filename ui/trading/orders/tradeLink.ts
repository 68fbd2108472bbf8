import { derived, type Readable } from 'svelte/store';
import { sessionStore } from '../../session/sessionStore';
import { tradeSocket } from '../../stream/connection/sockets';
import { orderStore } from '../stores';

/** True while a trading session is held and its trade connection is not open: no order frame can arrive. */
export const ordersMayBeStale: Readable<boolean> = derived(
  [tradeSocket.state, sessionStore.trade],
  ([state, trade]) => trade !== null && state !== 'open',
);

export const ORDERS_STALE_TEXT = 'Trade connection is down: orders may be out of date.';

/**
 * After an order request (new, amendment, withdrawal): an answer that was lost, or one accepted while no frame
 * can tell of it, reads the orders again so that the list shows what the broker holds.
 */
export function followOrderAnswer(answer: { success?: boolean; lost?: unknown }): void {
  if (answer.lost === true || (answer.success && !tradeSocket.isOpen)) void orderStore.reread();
}
