import { sessionStore } from '../../session/sessionStore';
import Lazy from '../../shell/lazy/Lazy.svelte';
import { lazyView } from '../../shell/lazy/lazyView';
import { openFloatingPopup, type PopupAnchor, type PopupSide } from '../../shell/popup/floatingPopups';
import type { Company } from '../../stream/live/types';
import { SPEED_ORDER_WIDTH } from './speedOrder';

const SpeedOrderPopup = lazyView(() => import('./SpeedOrderPopup.svelte'));

/** The speed order beside the book that asked, once a trading session is held (the PIN asked for first). */
export async function openSpeedOrder(company: Company, initPrice: number, anchor: PopupAnchor | null, side: PopupSide = 'left'): Promise<void> {
  if (!(await sessionStore.tradeReady())) return;
  const at: PopupAnchor = anchor ?? [Math.max(0, innerWidth / 2 - SPEED_ORDER_WIDTH / 2), Math.max(0, innerHeight / 3)];
  openFloatingPopup(Lazy, { pos: at, width: SPEED_ORDER_WIDTH, side, view: SpeedOrderPopup, company, initPrice });
}
