import { get } from 'svelte/store';
import { describe, expect, it, vi } from 'vitest';
import { createStockWindowOpener, type StockWindowDeps } from './openStockWindow';

function setup(trading: boolean, pin: boolean) {
  const closers: Array<() => void> = [];
  const deps = {
    hasTradingSession: () => trading,
    askForPin: vi.fn(async () => pin),
    openCompanyWindow: vi.fn((props: Parameters<StockWindowDeps['openCompanyWindow']>[0]) => {
      closers.push(props.onClose);
      return true;
    }),
  };
  return { deps, closers, opener: createStockWindowOpener(deps) };
}

describe('openStockWindow', () => {
  it.each([
    { trading: false, pin: false, code: 'BBRI', side: undefined, askPin: false, opened: true },
    { trading: true, pin: false, code: undefined, side: 'BUY', askPin: false, opened: true },
    { trading: false, pin: false, code: undefined, side: 'BUY', askPin: true, opened: false },
    { trading: false, pin: true, code: undefined, side: 'SELL', askPin: true, opened: true },
  ] as const)('trading $trading, side $side, PIN $pin: PIN asked $askPin, window $opened', async ({ trading, pin, code, side, askPin, opened }) => {
    const { deps, opener } = setup(trading, pin);
    await expect(opener.open(code, side)).resolves.toBe(opened);
    expect(deps.askForPin).toHaveBeenCalledTimes(askPin ? 1 : 0);
    expect(deps.openCompanyWindow).toHaveBeenCalledTimes(opened ? 1 : 0);
    if (opened) expect(deps.openCompanyWindow.mock.calls[0]![0]).toMatchObject({ code, orderType: side });
  });

  it('remembers a showing stock window until its close callback runs', async () => {
    const { opener, closers } = setup(true, false);
    expect(get(opener.showing)).toBe(false);
    await opener.open(undefined, 'BUY');
    expect(get(opener.showing)).toBe(true);
    closers[0]!();
    closers[0]!();
    expect(get(opener.showing)).toBe(false);
  });

  it('a window that cannot be opened is not remembered as showing', async () => {
    const opener = createStockWindowOpener({ hasTradingSession: () => true, askForPin: async () => true, openCompanyWindow: () => false });
    await expect(opener.open('BBCA')).resolves.toBe(false);
    expect(get(opener.showing)).toBe(false);
  });
});
