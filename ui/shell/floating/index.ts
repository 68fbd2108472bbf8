export { floating, type FloatingOptions } from './floating';
export { tooltip, type TooltipOptions } from './tooltip';
export { placeFloating, EDGE_PADDING, type FloatingAnchor, type PlaceOptions, type Placement } from './place';
export { setFloatingRoot, originOf, openFloating } from './layer';
export { default as FloatingRoot } from './FloatingRoot.svelte';
