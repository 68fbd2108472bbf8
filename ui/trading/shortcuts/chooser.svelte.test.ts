import { flushSync, mount, unmount } from 'svelte';
import { readable } from 'svelte/store';
import { afterEach, expect, it, vi } from 'vitest';
import { stubAnimations } from '../../test-support/stubAnimations';
import { BUILT_IN_SHORTCUT_SETS, type ShortcutSet } from './types';

stubAnimations();

// A server set whose id is one of the built-in ones ("1"), and one the server sent twice.
const serverSets: ShortcutSet[] = [
  { id: '1', name: 'Mine', isDefault: false, items: [] },
  { id: '9', name: 'Twice', isDefault: false, items: [] },
  { id: '9', name: 'Twice', isDefault: false, items: [] },
];

vi.mock('./useShortcuts', () => ({
  useShortcuts: () => ({
    loading: readable(false),
    data: readable([...BUILT_IN_SHORTCUT_SETS, ...serverSets]),
    message: readable(''),
  }),
}));

const { default: ShortcutChooserDialog } = await import('./ShortcutChooserDialog.svelte');

let app: ReturnType<typeof mount> | undefined;
afterEach(() => {
  if (app) void unmount(app);
  document.body.innerHTML = '';
});

it('the chooser draws every set, a server id beside a built-in one included', () => {
  const target = document.body.appendChild(document.createElement('div'));
  app = mount(ShortcutChooserDialog, { target, props: { onSelected: () => {} } });
  flushSync();
  const names = [...target.querySelectorAll('[data-testid="shortcut-name"]')].map((n) => n.textContent);
  expect(names).toEqual(['Percentage', BUILT_IN_SHORTCUT_SETS[1]!.name, 'Mine', 'Twice', 'Twice']);
});
