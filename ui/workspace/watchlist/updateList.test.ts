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
});
