import type { ToastVariant } from './toastStore';

export interface ToastLook {
  icon: string;
  box: string;
  tile: string;
}

// Class names are spelled out whole so the stylesheet build finds them.
const LOOKS: Record<ToastVariant, ToastLook> = {
  success: {
    icon: 'lucide:circle-check',
    box: 'border-success/50 bg-success/10',
    tile: 'bg-success text-success-content',
  },
  info: { icon: 'lucide:info', box: 'border-info/50 bg-info/10', tile: 'bg-info text-info-content' },
  warning: {
    icon: 'lucide:triangle-exclamation-point',
    box: 'border-warning/50 bg-warning/10',
    tile: 'bg-warning text-warning-content',
  },
  error: {
    icon: 'lucide:triangle-exclamation-point',
    box: 'border-error/50 bg-error/10',
    tile: 'bg-error text-error-content',
  },
};

/** Info's look stands in for any variant it does not know. */
export function toastLook(variant: string): ToastLook {
  return LOOKS[variant as ToastVariant] ?? LOOKS.info;
}
