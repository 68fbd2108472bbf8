export { maskedAmount, createMaskingRegistry, signed, MASKED_CLASS, type MaskingRegistry } from './masking';
export { default as PortfolioSummaryPanel } from './summary/PortfolioSummaryPanel.svelte';
export { default as PositionRow } from './positions/PositionRow.svelte';
export { openPortfolioDetail } from './detail/open';
export { positionFigures, isRightOrWarrant, type PositionFigures } from './figures';
export { exerciseExpired, exerciseDeadline, periodText } from './exercise/rules';
export { exerciseService, createExerciseService, type ExerciseService } from './exercise/exerciseService';
export type { Exercise, ExerciseOrder } from './exercise/types';
