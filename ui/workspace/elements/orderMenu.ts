import { getContext, setContext } from 'svelte';
import type { Company } from '../../stream/live/types';

export const CASH_BOARD = 'TN';

export const BOARD_CHOICES = [
  { board: '', title: 'Regular Market / Pasar Regular', text: 'Standard trading. Settlement is completed in 2 business days (T+2).' },
  { board: CASH_BOARD, title: 'Cash Market / Pasar Tunai', text: 'Same-day settlement (T+0). Payment and delivery are completed today.' },
] as const;

/** A saved board: the cash market, or else the regular one. */
export const readBoard = (value: unknown): string => (value === CASH_BOARD ? CASH_BOARD : '');

export interface OrderMenuContext {
  board(): string;
  company(): Company | undefined;
  setBoard(board: string): void;
}

const KEY = Symbol('order-element-menu');
export const setOrderMenuContext = (context: OrderMenuContext): void => void setContext(KEY, context);
export const orderMenuContext = (): OrderMenuContext => getContext<OrderMenuContext>(KEY);
