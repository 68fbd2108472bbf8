import { computePosition, flip, offset, platform as domPlatform, shift, type Placement, type Platform, type VirtualElement } from '@floating-ui/dom';

export type { Placement } from '@floating-ui/dom';

/** A point that moves with an element: read again at every placement (a menu opened from a button). */
export interface TrackedPoint {
  of: Element;
  at: () => { x: number; y: number };
}

/** What a floating box stands beside: an element, a point in window coordinates, or a point on an element. */
export type FloatingAnchor = Element | { x: number; y: number } | TrackedPoint;

const isTracked = (anchor: FloatingAnchor): anchor is TrackedPoint => 'of' in anchor && 'at' in anchor;

/** The element whose moves the box follows, if any. */
export function anchorElement(anchor: FloatingAnchor): Element | null {
  if (anchor instanceof Element) return anchor;
  return isTracked(anchor) ? anchor.of : null;
}

export interface PlaceOptions {
  /** The side and alignment asked for, e.g. "bottom-start" (default) or "left-start". */
  placement?: Placement;
  /** Where to go, in order, when the asked side has no room; default the opposite side. */
  fallbacks?: Placement[];
  /** Distance from the anchor in px. */
  gap?: number;
}

/** Room kept between a floating box and the window's edges. */
export const EDGE_PADDING = 4;

export function referenceOf(anchor: FloatingAnchor): Element | VirtualElement {
  if (anchor instanceof Element) return anchor;
  const point = isTracked(anchor) ? anchor.at : () => anchor;
  return {
    getBoundingClientRect: () => {
      const { x, y } = point();
      return { x, y, left: x, top: y, right: x, bottom: y, width: 0, height: 0 } as DOMRect;
    },
    ...(isTracked(anchor) ? { contextElement: anchor.of } : {}),
  };
}

/**
 * The window position of a fixed box beside its anchor: on the asked side, flipped to another side when it
 * has no room there, then shifted along both axes to stay inside the window.
 */
export async function placeFloating(
  anchor: FloatingAnchor,
  box: HTMLElement,
  { placement = 'bottom-start', fallbacks, gap = 4 }: PlaceOptions = {},
  platform?: Partial<Platform>,
): Promise<{ x: number; y: number; placement: Placement }> {
  const at = await computePosition(referenceOf(anchor), box, {
    strategy: 'fixed',
    placement,
    middleware: [
      offset(gap),
      flip({ padding: EDGE_PADDING, fallbackPlacements: fallbacks }),
      shift({ padding: EDGE_PADDING, crossAxis: true }),
    ],
    ...(platform ? { platform: { ...domPlatform, ...platform } } : {}),
  });
  return { x: Math.round(at.x), y: Math.round(at.y), placement: at.placement };
}
