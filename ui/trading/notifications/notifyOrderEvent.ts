import type { OrderFrame } from '../../stream/parse/tradeFrames';
import type { Order } from '../orders/types';
import { settingsStore } from '../settings';
import type { TradeAudioKey, TradeNotifLevel, WorkspaceSettings } from '../settings/types';
import { tradeSounds } from '../sounds/tradeSounds.svelte';
import { notificationStrip, type NotificationStrip } from './notificationStrip';
import { orderEventOutcome } from './orderEvent';

const SILENCED_BY: Record<TradeAudioKey, keyof WorkspaceSettings> = {
  match: 'disableMatchAudio',
  bad: 'disableBadAudio',
  general: 'disableTradeAudio',
};

/** Plays a trade sound unless its switch silences it or no player is registered for it. */
export function playTradeSound(
  key: TradeAudioKey,
  settings: { get<K extends keyof WorkspaceSettings>(field: K): WorkspaceSettings[K] } = settingsStore,
  sounds: Partial<Record<TradeAudioKey, { play(): void } | undefined>> = tradeSounds,
): void {
  if (settings.get(SILENCED_BY[key]) === true) return;
  sounds[key]?.play();
}

export interface OrderNotifierDeps {
  level: () => TradeNotifLevel;
  strip: Pick<NotificationStrip, 'showWithId'>;
  play: (key: TradeAudioKey) => void;
}

export type OrderEventHandler = (frame: OrderFrame, order: Order, isNew: boolean) => void;

export function createOrderNotifier(deps: OrderNotifierDeps): OrderEventHandler {
  return (frame, order, isNew) => {
    const out = orderEventOutcome(frame, order, isNew, deps.level());
    for (const key of out.sounds) deps.play(key);
    for (const entry of out.entries) deps.strip.showWithId(entry.id, entry.type, ...entry.parts);
  };
}

/** The status bar's listener of merged order frames. */
export const notifyOrderEvent: OrderEventHandler = createOrderNotifier({
  level: () => settingsStore.get('tradeNotif'),
  strip: notificationStrip,
  play: (key) => playTradeSound(key),
});
