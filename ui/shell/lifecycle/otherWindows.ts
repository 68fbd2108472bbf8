import { currentWindowLabel, inHost, invokeHost } from '../host/bridge';
import { emitToWindow, listenWindowEvent } from '../host/operations';
import { PAGE_LEAVE_WAIT_MS, sendPendingWork } from './pendingWork';

/** Asks a window to send its pending work and, once all of it is saved, to close. */
export const SEND_AND_CLOSE_EVENT = 'app://send-pending-and-close';
/** A window's answer to that: whether its work was saved (and so it is closing). */
export const PENDING_SENT_EVENT = 'app://pending-sent';
/** Beyond the pages' own bound, for the answers to travel through the host. */
const ANSWER_MARGIN_MS = 1000;

interface SendRequest {
  from: string;
  request: number;
}

interface SendAnswer {
  label: string;
  request: number;
  saved: boolean;
}

/**
 * In the host: lets other windows of the program ask this one to send its pending work and close (see
 * `closeWindowsAfterPendingWork`). It stays open when something could not be saved. Returns the stop.
 */
export function answerSendAndClose(): () => void {
  if (!inHost()) return () => {};
  const label = currentWindowLabel();
  let stopped = false;
  let stop = () => {};
  listenWindowEvent<SendRequest>(SEND_AND_CLOSE_EVENT, (asked) => {
    if (!asked || typeof asked.from !== 'string') return;
    void sendPendingWork().then(async (saved) => {
      const answer: SendAnswer = { label, request: asked.request, saved };
      await emitToWindow(asked.from, PENDING_SENT_EVENT, answer).catch(() => undefined);
      if (saved) await invokeHost('plugin:window|destroy', { label }).catch(() => undefined);
    });
  })
    .then((unlisten) => {
      if (stopped) unlisten();
      else stop = unlisten;
    })
    .catch(() => undefined);
  return () => {
    stopped = true;
    stop();
  };
}

let nextRequest = 1;

/**
 * Asks the given windows to send their pending work and close once it is saved, and waits for their
 * answers. Resolves with the windows that stay open: their work could not be saved, or they did not
 * answer in time (so nothing says it was).
 */
export async function closeWindowsAfterPendingWork(labels: readonly string[], limitMs = PAGE_LEAVE_WAIT_MS + ANSWER_MARGIN_MS): Promise<string[]> {
  if (labels.length === 0) return [];
  const request = nextRequest++;
  const waiting = new Set(labels);
  const kept = new Set<string>();
  let settle: () => void = () => {};
  const answered = new Promise<void>((resolve) => (settle = resolve));
  let stop: () => void;
  try {
    stop = await listenWindowEvent<SendAnswer>(PENDING_SENT_EVENT, (answer) => {
      if (!answer || answer.request !== request || !waiting.delete(answer.label)) return;
      if (!answer.saved) kept.add(answer.label);
      if (waiting.size === 0) settle();
    });
  } catch {
    // No answer could reach this window: none of them is known to be saved.
    return [...labels];
  }
  let timer: ReturnType<typeof setTimeout> | undefined;
  try {
    const from = currentWindowLabel();
    await Promise.all(labels.map((label) => emitToWindow(label, SEND_AND_CLOSE_EVENT, { from, request } satisfies SendRequest).catch(() => undefined)));
    await Promise.race([answered, new Promise<void>((resolve) => (timer = setTimeout(resolve, limitMs)))]);
  } finally {
    clearTimeout(timer);
    stop();
  }
  return labels.filter((label) => kept.has(label) || waiting.has(label));
}
