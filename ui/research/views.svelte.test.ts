import { flushSync, mount, unmount } from 'svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';
import EmbedViewerDialog from './EmbedViewerDialog.svelte';
import FallbackImage from './FallbackImage.svelte';

// The dialog card's entrance transition asks for animations, which the test document lacks.
if (!Element.prototype.animate) {
  Element.prototype.animate = function () {
    const animation = { onfinish: null as null | (() => void), cancel() {}, finish() {}, currentTime: 0, playState: 'finished' };
    queueMicrotask(() => animation.onfinish?.());
    return animation as unknown as Animation;
  };
}

const mounted: Array<ReturnType<typeof mount>> = [];
function render(component: unknown, props: Record<string, unknown>): HTMLElement {
  const target = document.createElement('div');
  document.body.appendChild(target);
  // eslint-disable-next-line @typescript-eslint/no-explicit-any
  mounted.push(mount(component as any, { target, props }));
  flushSync();
  return target;
}

afterEach(() => {
  mounted.splice(0).forEach((m) => void unmount(m));
  document.body.innerHTML = '';
});

describe('research views', () => {
  it('FallbackImage tries its fallback once, and a new address starts again', () => {
    const onerror = vi.fn();
    const props = $state({ src: 'https://p.invalid/small.png', fallback: 'https://p.invalid/full.png', onerror });
    const root = render(FallbackImage, props);
    const img = () => root.querySelector('img')!;
    img().dispatchEvent(new Event('error'));
    flushSync();
    expect(img().getAttribute('src')).toBe('https://p.invalid/full.png');
    img().dispatchEvent(new Event('error'));
    flushSync();
    expect([img().getAttribute('src'), onerror.mock.calls.length]).toEqual(['https://p.invalid/full.png', 1]);
    props.src = 'https://p.invalid/other.png';
    flushSync();
    expect(img().getAttribute('src')).toBe('https://p.invalid/other.png');
  });

  it.each([
    ['https://r.invalid/v/1', false, 'https://r.invalid/v/1', 'allow-scripts allow-same-origin'],
    // Chromium draws a PDF only in a frame without a sandbox.
    ['https://r.invalid/a.pdf#toolbar=0', true, 'https://r.invalid/a.pdf#toolbar=0', null],
    ['javascript:alert(1)', false, null, null],
    ['javascript:alert(1)', true, null, null],
    ['data:text/html,<b>x</b>', true, null, null],
  ])('EmbedViewerDialog frames %s (a PDF: %s) as %s, sandboxed %s', (link, pdf, src, sandbox) => {
    const root = render(EmbedViewerDialog, { title: 'T', link, class: 'w-[50vw]', pdf });
    expect(root.querySelector('iframe')?.getAttribute('src') ?? null).toBe(src);
    if (src) expect(root.querySelector('iframe')!.getAttribute('sandbox')).toBe(sandbox);
    expect(root.querySelector('[data-testid="embed-viewer"]')!.className).toContain('w-[50vw]');
  });
});
