export {
  inHost,
  invokeHost,
  registerCallback,
  unregisterCallback,
  currentWindowLabel,
  currentWebviewLabel,
  osFacts,
  hostBridge,
  NO_HOST_ERROR,
  type HostBridge,
  type OsFacts,
} from './bridge';
export { Channel } from './channel';
export {
  createWebviewWindow,
  closeWindow,
  minimizeWindow,
  toggleMaximizeWindow,
  currentMonitor,
  listenWindowMoved,
  listenWindowEvent,
  emitToWindow,
  setWebviewZoom,
  openUrl,
  WINDOW_MOVED_EVENT,
  type WebviewWindowOptions,
  type Monitor,
  type WindowPosition,
} from './operations';
export { openExternal, isExternalUrlAllowed, classifyLink } from './openExternal';
export { default as Link } from './Link.svelte';
export { OUTSIDE_FORM_SANDBOX, OUTSIDE_PAGE_ALLOW, OUTSIDE_PAGE_SANDBOX, OUTSIDE_PLAYER_ALLOW } from './outsideFrames';
