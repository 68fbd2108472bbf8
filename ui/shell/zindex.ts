// Stacking levels of the window. Inline styles take the numbers; class lists take the layer classes.
export const ZIndex = {
  content: 1,
  widget: 10,
  navbar: 300,
} as const;

// Same scale as class names. Dialog layers, the busy overlay, the context menu and the toasts use
// `modal`; the floating layer puts a dialog's boxes at `modalContent` inside that dialog's layer and the page's
// at `navbarMenu`; the top bar's groups use `navbarMenu`.
export const Z_INDEX_CLASSES = {
  widget: 'z-[10]',
  navbar: 'z-[300]',
  navbarMenu: 'z-[301]',
  modal: 'z-[1000]',
  modalContent: 'z-[1005]',
} as const;

export const Z_INDEX_LEVELS = {
  widget: 10,
  navbar: 300,
  navbarMenu: 301,
  modal: 1000,
  modalContent: 1005,
} as const;
