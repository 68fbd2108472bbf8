/** The user's trading preferences as the server keeps them. */
export interface WorkspaceSettings {
  orderConfirm: boolean;
  cancelConfirm: boolean;
  doubleClickFastOrder: boolean;
  disableTradeAudio: boolean;
  tradeNotif: TradeNotifLevel;
  /** Minutes without activity before the trading session ends; -1 (or any value up to 0) never. */
  autoLogoutTime: number;
  audioMatchUrl: string;
  audioBadUrl: string;
  audioGeneralUrl: string;
  disableBadAudio: boolean;
  disableMatchAudio: boolean;
  hideAmount: boolean;
}

export type TradeNotifLevel = 'All' | 'Essentials' | 'Silent';
export type SettingsField = keyof WorkspaceSettings;
export type TradeAudioKey = 'general' | 'match' | 'bad';

export const TRADE_AUDIO_KEYS: readonly TradeAudioKey[] = ['general', 'match', 'bad'];

export const DEFAULT_SETTINGS: Readonly<WorkspaceSettings> = Object.freeze({
  orderConfirm: true,
  cancelConfirm: true,
  doubleClickFastOrder: true,
  disableTradeAudio: false,
  tradeNotif: 'All',
  autoLogoutTime: 5,
  audioMatchUrl: '',
  audioBadUrl: '',
  audioGeneralUrl: '',
  disableBadAudio: false,
  disableMatchAudio: false,
  hideAmount: false,
});

/** The order of the fields in a save's body. */
export const SAVE_FIELD_ORDER: readonly SettingsField[] = [
  'cancelConfirm',
  'doubleClickFastOrder',
  'orderConfirm',
  'tradeNotif',
  'autoLogoutTime',
  'audioMatchUrl',
  'audioBadUrl',
  'disableTradeAudio',
  'audioGeneralUrl',
  'disableBadAudio',
  'disableMatchAudio',
  'hideAmount',
];

/** One second after the last change. */
export const SETTINGS_SAVE_DELAY_MS = 1000;
