import { get } from 'svelte/store';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { heldDialog, passTheBound, stubHangingFetch } from '../../test-support/hangingFetch';
import { createSettingsService, SettingsStore } from '../settings';
import { uploadTradeSound } from './tradeSounds';

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

const UPLOAD = 'PUT /workspace/settings/trade-audio/match';
const STORED = 'https://sounds.example/own-match.wav';

describe('a sound upload whose answer is lost', () => {
  // What the server holds; each case stores the sound there, as an upload that arrived would.
  const server = { audioMatchUrl: 'https://sounds.example/default-match.wav' };
  const setUp = () => {
    server.audioMatchUrl = 'https://sounds.example/default-match.wav';
    const store = new SettingsStore({ save: async () => ({ success: true, code: 200 }), showError: () => {} });
    store.init({ ...server });
    return { store, service: createSettingsService() };
  };
  const record = (path: string, method: string) =>
    method === 'GET' && path === '/workspace/settings' ? { data: { ...server }, message: 'ok' } : undefined;

  it('at the bound: the failure is told and the stored sound shows once the record is read again', async () => {
    const net = stubHangingFetch(record);
    const { store, service } = setUp();
    const dialog = heldDialog();
    const outcome = dialog.stack.whileHeld(dialog.id, (signal) => uploadTradeSound(service, store, 'match', new Blob(['x']), signal));
    await vi.advanceTimersByTimeAsync(0);
    server.audioMatchUrl = STORED;
    const answer = await passTheBound(dialog, net.sent, outcome, UPLOAD);
    expect(answer).toMatchObject({ success: false, lost: true });
    await vi.waitFor(() => expect(get(store.settings).audioMatchUrl).toBe(STORED));
    expect(net.sent.at(-1)!.line).toBe('GET /workspace/settings');
  });

  it('when the connection drops after sending: the stored sound shows once the record is read again', async () => {
    const net = stubHangingFetch(record);
    const hanging = globalThis.fetch;
    vi.stubGlobal('fetch', (url: string, init: RequestInit = {}) => {
      if ((init.method ?? 'GET').toUpperCase() !== 'PUT') return hanging(url, init);
      server.audioMatchUrl = STORED;
      return Promise.reject(new TypeError('Failed to fetch'));
    });
    const { store, service } = setUp();
    expect(await uploadTradeSound(service, store, 'match', new Blob(['x']))).toMatchObject({ success: false, lost: true });
    await vi.waitFor(() => expect(get(store.settings).audioMatchUrl).toBe(STORED));
    expect(net.sent.at(-1)!.line).toBe('GET /workspace/settings');
  });
});
