// Pointer work on the workspace canvas, shared by the browser specs.
import { expect, type Locator, type Page } from '@playwright/test';

export interface Box {
  x: number;
  y: number;
  w: number;
  h: number;
}

/** The frame's place in canvas coordinates, as drawn. */
export async function placeOf(frame: Locator): Promise<Box> {
  return frame.evaluate((el: HTMLElement) => ({
    x: parseFloat(el.style.left),
    y: parseFloat(el.style.top),
    w: parseFloat(el.style.width),
    h: parseFloat(el.style.height),
  }));
}

/** A point of the header strip that starts a drag: on none of the kind's own controls. */
export async function grabPoint(frame: Locator): Promise<{ x: number; y: number }> {
  const point = await frame.getByTestId('widget-header').evaluate((header: HTMLElement) => {
    const r = header.getBoundingClientRect();
    const y = r.top + r.height / 2;
    for (let x = r.right - 40; x > r.left; x -= 4) {
      const hit = document.elementFromPoint(x, y);
      // The strip itself, or the free space the kind's header leaves between its control groups.
      if (hit && (hit === header || hit === header.firstElementChild || hit.matches('[data-testid=widget-header-controls]'))) return { x, y };
    }
    return null;
  });
  expect(point, 'a free spot on the header').not.toBeNull();
  return point!;
}

/** Drags the frame's header so that its corner is proposed at (x, y), in small steps. */
export async function dragTo(page: Page, frame: Locator, to: { x: number; y: number }) {
  const from = await placeOf(frame);
  const start = await grabPoint(frame);
  await page.mouse.move(start.x, start.y);
  await page.mouse.down();
  await page.mouse.move(start.x + (to.x - from.x), start.y + (to.y - from.y), { steps: 8 });
  await page.mouse.up();
}

/** How many places of a block Tab stops on: the focusable controls drawn in it that are not taken out of the order. */
export const tabStops = (block: Locator): Promise<number> =>
  block.evaluate(
    (root) =>
      [...root.querySelectorAll<HTMLElement>('button, a[href], input, select, textarea, [tabindex]')].filter(
        (el) => el.tabIndex >= 0 && !(el as HTMLButtonElement).disabled && el.checkVisibility(),
      ).length,
  );
