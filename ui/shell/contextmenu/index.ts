export {
  contextMenu,
  openContextMenu,
  closeContextMenu,
  anchorPoint,
  MENU_ROW_PX,
  MENU_WIDTH_PX,
  type ContextMenuItem,
  type ContextMenuState,
  type Point,
} from './contextMenu';
export { attachContextMenu, triggerEventName, type AttachContextMenuOptions } from './attachContextMenu';
export { default as ContextMenuHost } from './ContextMenuHost.svelte';
export { default as MoreButton } from './MoreButton.svelte';
