import { describe, expect, it, vi } from 'vitest';
import type { ApiResult } from '../../session/api/apiRequest';
import type { BondToken } from '../../session/identity/types';
import { bondFrameAddress, createBondTokenRequests } from './bondsPage';

describe('bond frame address', () => {
  it.each([
    ['https://bonds.example/site', 'a&b=c d', true, 'release', 'https://bonds.example/site?exchange=a%26b%3Dc+d&theme=light&desktop=true'],
    ['https://bonds.example/site', 't1', false, 'release', 'https://bonds.example/site?exchange=t1&theme=dark&desktop=true'],
    ['http://127.0.0.1:4000/bond-site', 't1', false, 'sandbox', 'http://127.0.0.1:4000/bond-site?exchange=t1&theme=dark&desktop=true'],
    ['http://bonds.example/site', 't1', true, 'release', null],
    ['javascript:alert(1)', 't1', true, 'sandbox', null],
    ['data:text/html,hi', 't1', true, 'sandbox', null],
    ['/bond-site', 't1', true, 'sandbox', null],
    ['https://bonds.example/site', '', true, 'release', null],
  ])('%s with token %j (light %s, %s) frames %s', (url, token, light, profile, expected) => {
    expect(bondFrameAddress({ url, token }, light, profile)).toBe(expected);
  });

  it('frames nothing for an answer that is not a token', () => {
    expect(bondFrameAddress(undefined, true, 'sandbox')).toBeNull();
    expect(bondFrameAddress({ url: 42, token: 't' } as unknown as BondToken, true, 'sandbox')).toBeNull();
  });
});

describe('bond token requests', () => {
  function deferred() {
    const calls: Array<(r: ApiResult<BondToken>) => void> = [];
    const signals: AbortSignal[] = [];
    const request = (signal: AbortSignal) =>
      new Promise<ApiResult<BondToken>>((resolve) => {
        signals.push(signal);
        calls.push(resolve);
      });
    return { calls, signals, request };
  }
  const ok = (token: string): ApiResult<BondToken> => ({ success: true, code: 200, data: { url: 'https://b.example', token } });

  it('hands on only the newest answer and nothing after the page went', async () => {
    const { calls, request } = deferred();
    const token = vi.fn();
    const error = vi.fn();
    const requests = createBondTokenRequests(request, { token, error });
    requests.renew();
    requests.renew();
    calls[1](ok('new'));
    calls[0](ok('stale'));
    await Promise.resolve();
    await Promise.resolve();
    expect(token.mock.calls.map((c) => c[0].token)).toEqual(['new']);

    requests.renew();
    requests.stop();
    calls[2](ok('late'));
    requests.renew();
    await Promise.resolve();
    expect(token).toHaveBeenCalledTimes(1);
    expect(calls).toHaveLength(3);
    expect(error).not.toHaveBeenCalled();
  });

  it('cancels the request a new one supersedes, and the one pending when the page goes', () => {
    const { signals, request } = deferred();
    const requests = createBondTokenRequests(request, { token: vi.fn(), error: vi.fn() });
    requests.renew();
    requests.renew();
    expect(signals.map((s) => s.aborted)).toEqual([true, false]);
    requests.stop();
    expect(signals.map((s) => s.aborted)).toEqual([true, true]);
  });

  it('reports a failure but not a cancellation', async () => {
    const { calls, request } = deferred();
    const error = vi.fn();
    const requests = createBondTokenRequests(request, { token: vi.fn(), error });
    requests.renew();
    calls[0]({ success: false, code: 500, message: 'Server down' });
    await Promise.resolve();
    requests.renew();
    calls[1]({ success: false, code: 0, canceled: true, message: 'aborted' });
    await Promise.resolve();
    expect(error.mock.calls).toEqual([['Server down']]);
  });
});
