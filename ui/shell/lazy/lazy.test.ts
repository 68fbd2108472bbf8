import { flushSync, mount, unmount } from 'svelte';
import { afterEach, describe, expect, it } from 'vitest';
import Lazy from './Lazy.svelte';
import { lazyView } from './lazyView';
import Shown from './Shown.test-view.svelte';
import { controlledImporter as controlledImporterOf, settle } from '../../test-support/controlledImporter';

type Module = { default: typeof Shown };

const controlledImporter = () => controlledImporterOf<Module>();

const mounted: Array<ReturnType<typeof mount>> = [];
function render(props: Record<string, unknown>): HTMLElement {
  const target = document.createElement('div');
  document.body.appendChild(target);
  mounted.push(mount(Lazy, { target, props: props as never }));
  flushSync();
  return target;
}

afterEach(() => {
  mounted.splice(0).forEach((m) => void unmount(m));
  document.body.innerHTML = '';
});

describe('lazyView', () => {
  it('callers share one request; a failure is asked again by the next call; once arrived the view is at hand', async () => {
    const { importer, calls } = controlledImporter();
    const view = lazyView(importer);
    const first = view.load();
    const second = view.load();
    expect(importer).toHaveBeenCalledTimes(1);
    calls[0]!.reject(new Error('Failed to fetch dynamically imported module'));
    await expect(first).rejects.toThrow('Failed to fetch');
    await expect(second).rejects.toThrow('Failed to fetch');
    expect(view.current).toBeUndefined();

    const third = view.load();
    expect(importer).toHaveBeenCalledTimes(2);
    calls[1]!.resolve({ default: Shown });
    await expect(third).resolves.toBe(Shown);
    expect(view.current).toBe(Shown);
    await view.load();
    expect(importer).toHaveBeenCalledTimes(2);
  });
});

describe('Lazy', () => {
  it('shows the loading animation while the code is on its way, then the view with its properties', async () => {
    const { importer, calls } = controlledImporter();
    const el = render({ view: lazyView(importer), text: 'hello' });
    expect(el.querySelector('[aria-label="Loading"]')).not.toBeNull();
    expect(el.querySelector('[data-testid="shown"]')).toBeNull();
    calls[0]!.resolve({ default: Shown });
    await settle();
    expect(el.querySelector('[aria-label="Loading"]')).toBeNull();
    expect(el.querySelector('[data-testid="shown"]')?.textContent).toBe('hello');
  });

  it('a failed fetch shows the error view, and "Try Again" fetches once more and shows the view', async () => {
    const { importer, calls } = controlledImporter();
    const el = render({ view: lazyView(importer), text: 'again' });
    calls[0]!.reject(new TypeError('Failed to fetch dynamically imported module'));
    await settle();
    expect(el.querySelector('[aria-label="Loading"]')).toBeNull();
    const retry = [...el.querySelectorAll('button')].find((b) => b.textContent?.includes('Try Again'));
    expect(retry).toBeDefined();
    expect(el.textContent).toContain("It's looks like something went wrong");

    retry!.click();
    flushSync();
    expect(importer).toHaveBeenCalledTimes(2);
    expect(el.querySelector('[aria-label="Loading"]')).not.toBeNull();
    calls[1]!.resolve({ default: Shown });
    await settle();
    expect(el.querySelector('[data-testid="shown"]')?.textContent).toBe('again');
  });

  it.each([
    { what: 'a view already loaded', framed: false, preload: true },
    { what: 'a plain component', framed: false, preload: false },
  ])('draws $what at once, with no loading state', async ({ preload }) => {
    let view: unknown = Shown;
    if (preload) {
      const lazy = lazyView(async () => ({ default: Shown }));
      await lazy.load();
      view = lazy;
    }
    const el = render({ view, text: 'now' });
    expect(el.querySelector('[data-testid="shown"]')?.textContent).toBe('now');
    expect(el.querySelector('[data-testid="lazy-view"]')).toBeNull();
  });

  it('a dialog still loading shows its wait as a card', () => {
    const { importer } = controlledImporter();
    const el = render({ view: lazyView(importer), framed: true });
    expect(el.querySelector('[data-testid="lazy-view"]')?.className).toContain('bg-base-100');
  });
});
