import './masking.css';
import { settingsStore } from '../../trading/settings';
import { createMaskingRegistry } from './registry';

export { createMaskingRegistry, signed, MASKED_CLASS, type MaskingRegistry } from './registry';

const registry = createMaskingRegistry(settingsStore.field('hideAmount'));

/** The window's masking of money figures, following the trading preference `hideAmount`. */
export const maskedAmount = registry.maskedAmount;
