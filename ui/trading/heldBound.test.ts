import { get } from 'svelte/store';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { REQUEST_FAILED } from '../session/api/apiRequest';
import { heldDialog, passTheBound, stubHangingFetch } from '../test-support/hangingFetch';
import { createSettingsService } from './settings/SettingsService';
import { createShortcutService } from './shortcuts/ShortcutService';
import { createShortcuts, type ShortcutsView } from './shortcuts/useShortcuts';

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

const body = { name: 'Mine', items: [{ type: 'fixed' as const, value: 10 }] };

describe('a held shortcut or settings dialog whose request never answers', () => {
  const cases: [string, (v: ShortcutsView, signal: AbortSignal) => Promise<unknown>, string][] = [
    ['the editor creating a set', (v, signal) => v.create(body, signal), 'POST /workspace/shortcut'],
    ['the editor updating a set', (v, signal) => v.update('101', body, signal), 'PUT /workspace/shortcut/101'],
    ["the chooser's delete", (v, signal) => v.delete('101', signal), 'DELETE /workspace/shortcut/101'],
  ];

  it.each(cases)('%s: at the bound its request is aborted, the dialog is free, and the sets are read again', async (_name, run, request) => {
    const net = stubHangingFetch((path, method) =>
      method === 'GET' && path === '/workspace/shortcut' ? { data: [{ id: '101', name: 'Server', items: [] }], message: 'ok' } : undefined,
    );
    const view = createShortcuts(createShortcutService()).use();
    await vi.waitFor(() => expect(get(view.data)).toHaveLength(3));
    const before = get(view.data);
    const dialog = heldDialog();
    const failure = await passTheBound(dialog, net.sent, dialog.stack.whileHeld(dialog.id, (signal) => run(view, signal)), request);
    expect(failure).toBe(REQUEST_FAILED);
    // The server may have applied it: what it holds is read again, and nothing was applied meanwhile.
    expect(net.sent.at(-1)!.line).toBe('GET /workspace/shortcut');
    await vi.waitFor(() => expect(get(view.loading)).toBe(false));
    expect(get(view.data)).toEqual(before);
  });

  it('a trade sound upload: at the bound its request is aborted and the dialog is free', async () => {
    const net = stubHangingFetch();
    const dialog = heldDialog();
    const upload = dialog.stack.whileHeld(dialog.id, (signal) => createSettingsService().uploadTradeAudio('general', new Blob(['x']), signal));
    const answer = await passTheBound(dialog, net.sent, upload, 'PUT /workspace/settings/trade-audio/general');
    expect(answer).toMatchObject({ success: false, message: REQUEST_FAILED });
  });
});
