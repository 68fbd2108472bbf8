import { sessionOwner } from '../../session/session/state';
import { pageLeaving, registerKeptWork, registerLeaveRisk, registerPendingWork, takeKeptWork } from '../../shell/lifecycle';
import { toastStore } from '../../shell/toast/toastStore';
import { settingsService } from './SettingsService';
import { SettingsStore } from './SettingsStore';

export * from './types';
export { SettingsStore, type SettingsStoreDeps } from './SettingsStore';
export { createSettingsService, settingsService, type SettingsService } from './SettingsService';

/** This window's trading preferences. */
export const settingsStore = new SettingsStore({
  save: (body) => settingsService.updateSettings(body),
  latest: () => settingsService.getSettings(),
  leaving: pageLeaving,
  showError: (message) => toastStore.error(message),
  takeKept: () => takeKeptWork('trading-preferences', sessionOwner()),
});

registerPendingWork(() => settingsStore.flush());
registerKeptWork('trading-preferences', () => settingsStore.keep());
registerLeaveRisk(() => settingsStore.leaveWouldLose());
