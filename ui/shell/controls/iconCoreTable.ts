// The icons drawn at once (overlays, the error view, the sign-in page); the full table starts with them.
import L_X from 'virtual:lucide-icon/x';
import L_Check from 'virtual:lucide-icon/check';
import L_CircleCheck from 'virtual:lucide-icon/circle-check';
import L_CircleX from 'virtual:lucide-icon/circle-x';
import L_Info from 'virtual:lucide-icon/info';
import L_TriangleExclamationPoint from 'virtual:lucide-icon/triangle-exclamation-point';
import L_CloudOff from 'virtual:lucide-icon/cloud-off';
import L_RefreshCw from 'virtual:lucide-icon/refresh-cw';
import L_ArrowLeft from 'virtual:lucide-icon/arrow-left';
import L_EllipsisVertical from 'virtual:lucide-icon/ellipsis-vertical';
import L_Lock from 'virtual:lucide-icon/lock';

/** An icon's elements as `[tag, attributes]`, drawn inside a 24×24 stroked `svg` by `Icon`. */
export type IconNode = ReadonlyArray<readonly [string, Readonly<Record<string, string | number>>]>;

export const CORE_ICONS: Readonly<Record<string, IconNode>> = Object.freeze({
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
