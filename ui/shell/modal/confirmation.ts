import type { ModalId, ModalOptions, ModalStack, ModalView } from './modalStack';

export interface ConfirmationOptions extends ModalOptions {
  title?: string;
  body?: string;
  okText?: string;
  noText?: string;
  hideNo?: boolean;
}

/**
 * Opens a confirmation view on the given stack and resolves with the first answer: true for OK,
 * false for the no button or for the dialog going away by any other means. A close reported after
 * OK (the dialog's own teardown) changes nothing.
 */
export function confirmOn(stack: ModalStack, view: ModalView, options: ConfirmationOptions = {}): Promise<boolean> {
  return new Promise<boolean>((resolve) => {
    let answered = false;
    let id: ModalId | undefined;
    const answer = (value: boolean) => {
      if (answered) return;
      answered = true;
      resolve(value);
    };
    // The answer closes the confirmation's own entry (which is the topmost one while it can be clicked).
    const closeOwn = () => {
      if (id !== undefined) stack.closeById(id);
    };
    id = stack.open(view, {
      ...options,
      onOk: () => {
        answer(true);
        closeOwn();
      },
      onNo: () => {
        answer(false);
        closeOwn();
      },
      onClose: () => answer(false),
    });
    // Also when nothing renders the dialog (or its fixed id was already open), leaving the stack is an answer.
    if (stack.isOpen(id)) stack.onRemoved(id, () => answer(false));
    else answer(false);
  });
}
