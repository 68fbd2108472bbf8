// The icons drawn at once (overlays, the error view, the sign-in page); the full table starts with them.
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
