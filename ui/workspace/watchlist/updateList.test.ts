import { describe, expect, it, vi } from 'vitest';
import type { ApiResult } from '../../session/api/apiRequest';
import { updateList, type UpdateListDeps } from './updateList';
import type { Watchlist } from './types';

const fav: Watchlist = { id: '7', name: 'Banks', sortBy: 'change_desc', userId: 1, items: [] };

function deps(answer: ApiResult<Watchlist>) {
  const calls: string[] = [];
  const d: UpdateListDeps = {
    update: vi.fn(async () => answer),
    updateFav: vi.fn(),
    tradingToken: () => 'T-9',
    setBusy: (on) => calls.push(`busy ${on}`),
    error: (m) => calls.push(`error ${m}`),
  };
  return { d, calls };
}

describe('changing a list', () => {
  it('sends the whole list with its name and sort order, under the overlay, and shows the answer', async () => {
    const answer: Watchlist = { ...fav, items: [{ code: 'BNKS' } as never] };
    const { d, calls } = deps({ success: true, code: 200, data: answer });
    expect(await updateList(fav, ['BNKS'], fav.sortBy, true, undefined, d)).toBe(true);
    expect(d.update).toHaveBeenCalledWith('7', { items: ['BNKS'], name: 'Banks', sortBy: 'change_desc' }, undefined);
    expect(d.updateFav).toHaveBeenCalledWith(expect.objectContaining({ id: '7', items: [{ code: 'BNKS' }] }));
    expect(calls).toEqual(['busy true', 'busy false']);
  });

  it('marks the view instead of the overlay; a failure is an error and changes nothing; the portfolio list goes with the trading token', async () => {
    const { d, calls } = deps({ success: false, code: 400, message: 'Unknown stock code: XX' });
    const marks: boolean[] = [];
    expect(await updateList({ ...fav, id: 'portfolio' }, [], 'alphabet_asc', false, (on) => marks.push(on), d)).toBe(false);
    expect(d.update).toHaveBeenCalledWith('portfolio', { items: [], name: 'Banks', sortBy: 'alphabet_asc' }, 'T-9');
    expect(d.updateFav).not.toHaveBeenCalled();
    expect(marks).toEqual([true, false]);
    expect(calls).toEqual(['error Unknown stock code: XX']);
  });

  it('one PUT per list at a time, each built on the newest list: a second edit waits and keeps the first one\'s codes', async () => {
    const server: Watchlist = { ...fav, items: [{ code: 'AAAA' } as never] };
    let newest: Watchlist = server;
    const held: Array<() => void> = [];
    const update = vi.fn(
      (_id: string, body: { items: string[]; name: string; sortBy: string }) =>
        new Promise<ApiResult<Watchlist>>((resolve) =>
          held.push(() => resolve({ success: true, code: 200, data: { ...fav, sortBy: body.sortBy, items: body.items.map((code) => ({ code }) as never) } })),
        ),
    );
    const d: UpdateListDeps = {
      update,
      updateFav: (record) => (newest = record),
      newest: () => newest,
      tradingToken: () => '',
      setBusy: () => {},
      error: () => {},
    };
    // Both edits start from the same copy: one adds BBBB, the other (a sort change) keeps the codes.
    const first = updateList(server, ['AAAA', 'BBBB'], fav.sortBy, false, undefined, d);
    const second = updateList(server, ['AAAA', 'CCCC'], fav.sortBy, false, undefined, d);
    const third = updateList(server, ['AAAA'], 'alphabet_asc', false, undefined, d);
    await Promise.resolve();
    expect(update).toHaveBeenCalledOnce();
    held.shift()!();
    expect(await first).toBe(true);
    await vi.waitFor(() => expect(update).toHaveBeenCalledTimes(2));
    expect(update.mock.calls[1]![1]).toEqual({ items: ['AAAA', 'BBBB', 'CCCC'], name: 'Banks', sortBy: 'change_desc' });
    held.shift()!();
    expect(await second).toBe(true);
    await vi.waitFor(() => expect(update).toHaveBeenCalledTimes(3));
    expect(update.mock.calls[2]![1]).toEqual({ items: ['AAAA', 'BBBB', 'CCCC'], name: 'Banks', sortBy: 'alphabet_asc' });
    held.shift()!();
    expect(await third).toBe(true);
  });
});
