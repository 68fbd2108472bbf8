import { get } from 'svelte/store';
import { expect, vi } from 'vitest';
import { createModalStack, HELD_REQUEST_BOUND_MS, type ModalId, type ModalStack } from '../shell/modal/modalStack';

export interface SentRequest {
  /** "METHOD /path" without the REST base. */
  line: string;
  signal: AbortSignal | undefined;
}

/**
 * Stubs the page's fetch with one that never answers what `answer` leaves alone: such a request ends only when
 * its signal aborts, as at a held dialog's bound. `sent` lists every request with the signal it was given.
 */
export function stubHangingFetch(answer: (path: string, method: string) => unknown = () => undefined) {
  const sent: SentRequest[] = [];
  vi.stubGlobal(
    'fetch',
    vi.fn((url: string | URL, init: RequestInit = {}) => {
      const signal = init.signal ?? undefined;
      const method = (init.method ?? 'GET').toUpperCase();
      const path = new URL(String(url), 'http://page').pathname.replace(/^\/api(?=\/)/, '');
      sent.push({ line: `${method} ${path}`, signal });
      const body = answer(path, method);
      if (body !== undefined) {
        return Promise.resolve(new Response(JSON.stringify(body), { status: 200, headers: { 'content-type': 'application/json' } }));
      }
      return new Promise<Response>((_resolve, reject) => {
        signal?.addEventListener('abort', () => reject(signal.reason));
      });
    }),
  );
  return { sent };
}

/** A stack with one open dialog, for a held request's task (fake timers on). */
export function heldDialog(): { stack: ModalStack; id: ModalId } {
  const stack = createModalStack();
  return { stack, id: stack.open((() => null) as never, { modalId: 'held-dialog' }) };
}

/**
 * Runs `outcome`'s request past the bound: it must be held while out as `request`, and at the bound its signal
 * is aborted and the dialog may close. Resolves what the task settled with.
 */
export async function passTheBound<T>(
  dialog: { stack: ModalStack; id: ModalId },
  sent: SentRequest[],
  outcome: Promise<T>,
  request: string,
): Promise<T> {
  await vi.advanceTimersByTimeAsync(0);
  expect(get(dialog.stack.held).has(dialog.id)).toBe(true);
  const out = sent.at(-1)!;
  expect(out.line).toBe(request);
  await vi.advanceTimersByTimeAsync(HELD_REQUEST_BOUND_MS);
  expect(out.signal?.aborted).toBe(true);
  expect(get(dialog.stack.held).has(dialog.id)).toBe(false);
  const settled = await outcome;
  expect(dialog.stack.closeById(dialog.id)).toBe(true);
  return settled;
}
