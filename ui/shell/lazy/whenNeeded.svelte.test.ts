import { flushSync, mount, unmount } from 'svelte';
import { afterEach, describe, expect, it } from 'vitest';
import { lazyView } from './lazyView';
import Shown from './Shown.test-view.svelte';
import { controlledImporter as controlledImporterOf, settle } from '../../test-support/controlledImporter';
import WhenNeeded from './WhenNeeded.svelte';

type Module = { default: typeof Shown };

const controlledImporter = () => controlledImporterOf<Module>();

const mounted: Array<ReturnType<typeof mount>> = [];
function render(props: { needed: boolean; view: ReturnType<typeof lazyView>; text?: string }): HTMLElement {
  const target = document.createElement('div');
  document.body.appendChild(target);
  mounted.push(mount(WhenNeeded, { target, props }));
  flushSync();
  return target;
}

afterEach(() => {
  mounted.splice(0).forEach((m) => void unmount(m));
  document.body.innerHTML = '';
});

describe('WhenNeeded', () => {
  it('fetches nothing until first needed, draws nothing while the code is on its way, then stays drawn', async () => {
    const { importer, calls } = controlledImporter();
    const props = $state({ needed: false, view: lazyView(importer) });
    const el = render(props);
    await settle();
    expect(importer).not.toHaveBeenCalled();
    expect(el.children).toHaveLength(0);

    props.needed = true;
    flushSync();
    expect(importer).toHaveBeenCalledTimes(1);
    expect(el.children).toHaveLength(0);
    calls[0]!.resolve({ default: Shown });
    await settle();
    expect(el.querySelector('[data-testid="shown"]')).not.toBeNull();

    props.needed = false;
    flushSync();
    expect(el.querySelector('[data-testid="shown"]')).not.toBeNull();
    expect(importer).toHaveBeenCalledTimes(1);
  });

  it('a failed fetch draws nothing and is asked again the next time it is needed', async () => {
    const { importer, calls } = controlledImporter();
    const props = $state({ needed: true, view: lazyView(importer) });
    const el = render(props);
    calls[0]!.reject(new TypeError('Failed to fetch dynamically imported module'));
    await settle();
    expect(el.children).toHaveLength(0);
    props.needed = false;
    flushSync();
    props.needed = true;
    flushSync();
    expect(importer).toHaveBeenCalledTimes(2);
    calls[1]!.resolve({ default: Shown });
    await settle();
    expect(el.querySelector('[data-testid="shown"]')).not.toBeNull();
  });

  it('gives the arrived view the other properties, and their later values', async () => {
    const { importer, calls } = controlledImporter();
    const props = $state({ needed: true, view: lazyView(importer), text: 'first' });
    const el = render(props);
    calls[0]!.resolve({ default: Shown });
    await settle();
    expect(el.querySelector('[data-testid="shown"]')?.textContent).toBe('first');
    props.text = 'second';
    flushSync();
    expect(el.querySelector('[data-testid="shown"]')?.textContent).toBe('second');
  });
});
