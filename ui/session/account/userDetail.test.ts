import { describe, expect, it, vi } from 'vitest';
import type { ApiResult } from '../api/apiRequest';
import type { UserDetail } from '../identity/types';
import { loadUserDetail } from './userDetail';

function deferred() {
  let resolve!: (answer: ApiResult<UserDetail>) => void;
  const promise = new Promise<ApiResult<UserDetail>>((r) => (resolve = r));
  return { promise, resolve };
}

describe('loadUserDetail', () => {
  const detail = { username: 'budi', sid: 'SID1' } as UserDetail;
  it.each([
    { name: 'an answer is shown', answer: { success: true, code: 200, data: detail }, leaveFirst: false, data: 1, errors: [] },
    { name: 'a failure shows its message', answer: { success: false, code: 500, message: 'Database down' }, leaveFirst: false, data: 0, errors: ['Database down'] },
    { name: 'a cancelled request shows nothing', answer: { success: false, code: 501, canceled: true, message: 'canceled' }, leaveFirst: false, data: 0, errors: [] },
    { name: 'a late answer after leaving is dropped', answer: { success: false, code: 500, message: 'late' }, leaveFirst: true, data: 0, errors: [] },
  ])('$name', async ({ answer, leaveFirst, data, errors }) => {
    const pending = deferred();
    let signal: AbortSignal | undefined;
    const onData = vi.fn();
    const onError = vi.fn();
    const stop = loadUserDetail({ fetch: (s) => ((signal = s), pending.promise), onData, onError });
    if (leaveFirst) stop();
    expect(signal?.aborted).toBe(leaveFirst);
    pending.resolve(answer as ApiResult<UserDetail>);
    await pending.promise;
    await Promise.resolve();
    expect(onData).toHaveBeenCalledTimes(data);
    expect(onError.mock.calls.map((c) => c[0])).toEqual(errors);
  });
});
