// The icons of the overlays, the error view and the sign-in page, drawn at once. Every other icon
// comes with the full table (`iconRegistry`), loaded with the first view that asks for one.
import L_X from '@lucide/svelte/icons/x';
import L_Check from '@lucide/svelte/icons/check';
import L_CircleCheck from '@lucide/svelte/icons/circle-check';
import L_CircleX from '@lucide/svelte/icons/circle-x';
import L_Info from '@lucide/svelte/icons/info';
import L_TriangleExclamationPoint from '@lucide/svelte/icons/triangle-exclamation-point';
import L_CloudOff from '@lucide/svelte/icons/cloud-off';
import L_RefreshCw from '@lucide/svelte/icons/refresh-cw';
import L_ArrowLeft from '@lucide/svelte/icons/arrow-left';
import L_EllipsisVertical from '@lucide/svelte/icons/ellipsis-vertical';
import L_Lock from '@lucide/svelte/icons/lock';
import type { Component } from 'svelte';

// eslint-disable-next-line @typescript-eslint/no-explicit-any
type Drawing = Component<any>;

export const CORE_ICONS: Readonly<Record<string, Drawing>> = Object.freeze({
  'lucide:x': L_X,
  'lucide:check': L_Check,
  'lucide:circle-check': L_CircleCheck,
  'lucide:circle-x': L_CircleX,
  'lucide:info': L_Info,
  'lucide:triangle-exclamation-point': L_TriangleExclamationPoint,
  'lucide:cloud-off': L_CloudOff,
  'lucide:refresh-cw': L_RefreshCw,
  'lucide:arrow-left': L_ArrowLeft,
  'lucide:ellipsis-vertical': L_EllipsisVertical,
  'lucide:lock': L_Lock,
});

export const coreIcon = (key: string | null | undefined): Drawing | undefined =>
  key && Object.prototype.hasOwnProperty.call(CORE_ICONS, key) ? CORE_ICONS[key] : undefined;

let registry: Promise<Readonly<Record<string, Drawing>>> | null = null;

/** The full table; a failed fetch is asked again by the next icon that needs it. */
export function loadIconRegistry(): Promise<Readonly<Record<string, Drawing>>> {
  registry ??= import('./iconRegistry').then(
    (m) => m.ICON_REGISTRY,
    (error: unknown) => {
      registry = null;
      throw error;
    },
  );
  return registry;
}
