import { describe, expect, it } from 'vitest';
import { ENDPOINT_CONFIG, resolveSocketBase } from './endpoints';
import { CONTACT_INFO } from './contact';
import { REFRESH_TOKEN_KEY, TRADE_REFRESH_TOKEN_KEY } from './tokens';

describe('stream base', () => {
  it.each([
    ['/stream', { protocol: 'http:', host: '127.0.0.1:4000' }, 'ws://127.0.0.1:4000/stream'],
    ['/stream', { protocol: 'https:', host: 'app.example' }, 'wss://app.example/stream'],
    ['/stream', { protocol: 'vantrel:', host: 'localhost' }, 'ws://localhost/stream'],
    ['wss://stream.example', { protocol: 'http:', host: 'x' }, 'wss://stream.example'],
    ['ws://127.0.0.1:4000', { protocol: 'https:', host: 'x' }, 'ws://127.0.0.1:4000'],
  ])('%s on a %j page gives %s', (value, page, base) => expect(resolveSocketBase(value, page)).toBe(base));
});

describe('endpoint configuration', () => {
  it('comes from the build settings', () => {
    expect(ENDPOINT_CONFIG.API_BASE_URL).toMatch(/\/api$/);
    expect(ENDPOINT_CONFIG.CHART_API_BASE_URL).toMatch(/\/api\/chart$/);
    expect(ENDPOINT_CONFIG.UPDATE_URL).toMatch(/\/download\/vantrel\/latest\.json$/);
    expect(ENDPOINT_CONFIG.SOCKET_BASE_URL).toMatch(/^wss?:\/\//);
    expect(Object.isFrozen(ENDPOINT_CONFIG)).toBe(true);
  });

  it('has the token keys and every contact entry', () => {
    expect([REFRESH_TOKEN_KEY, TRADE_REFRESH_TOKEN_KEY]).toEqual(['app-jid', 'app-tjid']);
    expect(Object.keys(CONTACT_INFO)).toHaveLength(12);
    expect(CONTACT_INFO.ADDRESS.split('\n')).toHaveLength(2);
    expect(CONTACT_INFO.FAQ_URL).toMatch(/\/pertanyaan-umum$/);
    expect(new URL(CONTACT_INFO.WA_URL).searchParams.get('text')).toBe('Halo');
  });
});
