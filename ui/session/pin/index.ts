export { default as PinDialog } from './PinDialog.svelte';
export { default as PinPad } from './PinPad.svelte';
export { default as ChangePinPage } from './ChangePinPage.svelte';
export { askForPin, installTradeLoginPrompt } from './tradeLoginPrompt';
export { createPinDialog, PIN_VERIFIED_TEXT, PIN_CLOSE_DELAY_MS, type PinDialogController, type PinDialogState } from './pinDialog';
export { createChangePin, CHANGE_PIN_STEPS, CHANGE_PIN_SUCCESS_TEXT, type ChangePinStep, type ChangePinState } from './changePin';
export { applyPinKey, pinDots, PIN_LENGTH } from './pinKeys';
