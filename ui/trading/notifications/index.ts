export {
  createNotificationStrip,
  notificationStrip,
  NOTIFICATION_GLOW_MS,
  NOTIFICATION_LIFE_MS,
  NOTIFICATION_MAX,
  type NotificationStrip,
  type NotificationStripItem,
  type NotificationType,
} from './notificationStrip';
export { orderEventOutcome, WITHDRAW_ID_SUFFIX, type OrderEventOutcome, type StripEntry } from './orderEvent';
export { createOrderNotifier, notifyOrderEvent, playTradeSound, type OrderEventHandler } from './notifyOrderEvent';
export { default as NotificationStripView } from './NotificationStrip.svelte';
