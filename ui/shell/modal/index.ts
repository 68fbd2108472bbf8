export {
  modalStack,
  dialogOpen,
  openModal,
  closeModal,
  closeModalById,
  holdModalOpen,
  whileModalHeld,
  createModalStack,
  HELD_REQUEST_BOUND_MS,
  isBoundReached,
  type ModalEntry,
  type ModalId,
  type ModalOptions,
  type ModalStack,
  type ModalView,
  type CloseRequest,
} from './modalStack';
export { askConfirmation, type ConfirmationOptions } from './askConfirmation';
export { default as ModalHost } from './ModalHost.svelte';
export { default as ModalCard } from './ModalCard.svelte';
export { default as ConfirmDialog } from './ConfirmDialog.svelte';
export { default as OverlayHosts } from './OverlayHosts.svelte';
export { openCompanyWindow, setCompanyWindowOpener, type CompanyWindowRequest } from './companyWindow';
export { openAutomatedOrder, setAutomatedOrderOpener, hasAutomatedOrderOpener, type AutomatedOrderRequest } from './automatedOrder';
export { openCashDialog, setCashDialogOpener, hasCashDialogOpener, type CashDialogTab } from './cashDialog';
export { ownModal, ownModalId, type OwnModal } from './ownModal';
