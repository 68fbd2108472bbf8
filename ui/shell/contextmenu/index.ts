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
export { contextMenuHost } from './host';
export { default as MoreButton } from './MoreButton.svelte';
