import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { startSim, DEMO_USER, type RunningSim } from '../../test-support/sim';
import { startFixture, type Fixture } from '../../test-support/fixtureServer';


let sim: RunningSim;
let fixture: Fixture;

beforeAll(async () => {
  sim = await startSim();
  fixture = await startFixture();
  await import('./apiRequest');
}, 60_000);

afterAll(async () => {
  await sim?.stop();
  await fixture?.stop();
});

/** A fresh module graph per test: its own modal stack, session state and page spy. */
async function load(apiUrl = sim.apiUrl) {
  vi.resetModules();
  const api = await import('./apiRequest');
  const { identityService } = await import('../identity/identityService');
  const { modalStack } = await import('../../shell/modal/modalStack');
  const expiry = await import('../session/expiry');
  const state = await import('../session/state');
  const { page } = await import('./page');
  const { CIPHER_PASSPHRASE, BUILD_REVISION } = await import('../../shell/config');
  const { encryptPassword } = await import('../crypto/encryptPassword');
  api.setApiBaseUrl(apiUrl);
  const reload = vi.spyOn(page, 'reload').mockImplementation(() => {});
  const sent = vi.spyOn(globalThis, 'fetch');
  const lastSent = () => {
    const call = sent.mock.calls[sent.mock.calls.length - 1];
    return { url: String(call[0]), headers: (call[1]?.headers ?? {}) as Record<string, string>, init: call[1] };
  };
  const dialogs = () => modalStack.isOpen(expiry.SESSION_EXPIRED_MODAL_ID);
  const signIn = async () => {
    const res = await identityService.login({
      username: DEMO_USER.username,
      password: encryptPassword(DEMO_USER.password, CIPHER_PASSPHRASE),
    });
    expect(res.success).toBe(true);
    state.setAccessToken(res.data!.token.accessToken);
    return res.data!;
  };
  return { ...api, BUILD_REVISION, identityService, modalStack, state, reload, sent, lastSent, dialogs, signIn };
}

beforeEach(async () => {
  await sim.reset();
});

afterEach(() => {
  vi.restoreAllMocks();
});

describe('request building', () => {
  it.each([
    ['falsy entries are dropped', { a: '', b: 0, c: false, d: 20, e: null, f: undefined }, '?d=20'],
    ['every entry dropped leaves a bare "?"', { a: '', b: 0 }, '?'],
    ['an empty map leaves a bare "?"', {}, '?'],
    ['entries keep their order and are form-encoded', { q: 'a b&c', z: 'x', login: 'false' }, '?q=a+b%26c&z=x&login=false'],
  ])('query: %s', async (_label, queries, suffix) => {
    const t = await load();
    await t.signIn();
    const res = await t.apiRequest({ url: '/identity/user-detail', queries });
    expect(res.code).toBe(200);
    expect(t.lastSent().url).toBe(`${sim.apiUrl}/identity/user-detail${suffix}`);
  });

  it('without queries the URL has no "?"', async () => {
    const t = await load();
    await t.apiRequest({ url: '/identity/user-detail' });
    expect(t.lastSent().url).toBe(`${sim.apiUrl}/identity/user-detail`);
  });

  it('sends "Bearer " alone without a session or auth, and the broker refuses it', async () => {
    const t = await load();
    const res = await t.apiRequest({ url: '/identity/user-detail' });
    expect(t.lastSent().headers.Authorization).toBe('Bearer ');
    expect(res).toMatchObject({ success: false, code: 401 });
  });

  it('sends the access token, or the caller\'s auth when given and non-empty', async () => {
    const t = await load();
    const auth = await t.signIn();
    const res = await t.apiRequest<{ username: string }>({ url: '/identity/user-detail' });
    expect(t.lastSent().headers.Authorization).toBe(`Bearer ${auth.token.accessToken}`);
    expect(res).toMatchObject({ success: true, code: 200, data: { username: DEMO_USER.username } });
    await t.apiRequest({ url: '/identity/user-detail', auth: '' });
    expect(t.lastSent().headers.Authorization).toBe(`Bearer ${auth.token.accessToken}`);
    await t.apiRequest({ url: '/identity/user-detail', auth: 'other' });
    expect(t.lastSent().headers.Authorization).toBe('Bearer other');
  });

  it('adds the application headers over same-named extra headers, only when asked', async () => {
    const t = await load();
    await t.apiRequest({ url: '/identity/user-detail' });
    expect(t.lastSent().headers['X-HEADER']).toBeUndefined();
    await t.apiRequest({ url: '/identity/user-detail', appHeaders: { 'X-APP-FORM': 'fast-order', 'X-HEADER': 'mine' } });
    expect(t.lastSent().headers).toMatchObject({
      'X-APP-FORM': 'fast-order',
      'X-HEADER': 't',
      'X-APP-VERSION': '1.0.0',
      'X-APP-BUILD-REV': t.BUILD_REVISION,
      'X-APP-PLATFORM': 'web',
      'Content-Type': 'application/json',
    });
    await t.apiRequest({ url: '/identity/user-detail', defaultAppHeader: true });
    expect(t.lastSent().headers['X-HEADER']).toBe('t');
  });

  it('sends the method in upper case and the payload as JSON; a form as it is, without a JSON type', async () => {
    const t = await load();
    await t.apiRequest({ url: '/identity/logout', method: 'post', payload: { refreshToken: 'x' } });
    expect(t.lastSent().init).toMatchObject({ method: 'POST', body: '{"refreshToken":"x"}' });
    const form = new FormData();
    form.append('file', 'abc');
    await t.apiRequest({ url: '/identity/logout', method: 'post', payload: form });
    expect(t.lastSent().init?.body).toBe(form);
    expect(t.lastSent().headers['Content-Type']).toBeUndefined();
  });
});

describe('answers', () => {
  it('a 401 with a JSON body is returned as it came and opens the expired dialog once for concurrent calls', async () => {
    const t = await load();
    await sim.control('/storm', { status: 401, count: 2 });
    const [a, b] = await Promise.all([
      t.apiRequest({ url: '/identity/user-detail' }),
      t.apiRequest({ url: '/identity/bond/token', method: 'post' }),
    ]);
    for (const res of [a, b]) expect(res).toMatchObject({ success: false, code: 401, message: 'Unauthorized' });
    expect(t.dialogs()).toBe(true);
    expect(t.modalStack.isOpen(999888)).toBe(true);
    let entries = 0;
    t.modalStack.entries.subscribe((list) => (entries = list.length))();
    expect(entries).toBe(1);
  });

  it('a 403 marks the session expired too', async () => {
    const t = await load();
    await sim.control('/force', { path: '/identity/user-detail', status: 403 });
    const res = await t.apiRequest({ url: '/identity/user-detail' });
    expect(res).toMatchObject({ success: false, code: 403 });
    expect(t.dialogs()).toBe(true);
  });

  it.each([
    ['a JSON text instead of an object (broker)', 'sim', '/identity/user-detail'],
    ['an HTML body (loopback fixture)', 'fixture', '/plain-401'],
  ])('a 401 whose body is not a JSON object gives REQUEST_FAILED and opens nothing: %s', async (_l, where, url) => {
    const t = await load(where === 'sim' ? sim.apiUrl : fixture.apiUrl);
    if (where === 'sim') await sim.control('/force', { path: url, status: 401, body: 'Unauthorized' });
    const res = await t.apiRequest({ url });
    expect(res).toEqual({ canceled: false, success: false, message: 'REQUEST_FAILED', code: 501 });
    expect(t.dialogs()).toBe(false);
  });

  it('a 204 answer counts as a failure', async () => {
    const t = await load();
    await sim.control('/force', { path: '/identity/logout', status: 204 });
    const res = await t.apiRequest({ url: '/identity/logout', method: 'post', payload: { refreshToken: '' } });
    expect(res).toEqual({ canceled: false, lost: true, success: false, message: 'REQUEST_FAILED', code: 501 });
  });

  // The broker carried these calls out: only their answers cannot be read, so their outcome is unknown.
  it.each([
    ['a 200 with an empty body', 'empty'],
    ['a 200 with a body that is not JSON', 'text'],
    ['an answer cut off by a dropped connection', 'drop'],
  ])('%s gives a lost answer, not a refusal', async (_label, mode) => {
    const t = await load();
    await t.signIn();
    await sim.control('/lose', { path: '/identity/user-detail', mode });
    const res = await t.apiRequest({ url: '/identity/user-detail' });
    expect(res).toEqual({ canceled: false, lost: true, success: false, message: 'REQUEST_FAILED', code: 501 });
  });

  it('a call aborted at a held dialog\'s bound is lost, not cancelled, and the dialog is free again', async () => {
    const t = await load();
    await sim.control('/delay', { path: '/identity/user-detail', ms: 10_000 });
    const id = t.modalStack.open((() => {}) as never);
    const answer = await t.modalStack.whileHeld(id, (signal) => t.apiRequest({ url: '/identity/user-detail', abortSignal: signal }), 300);
    expect(answer).toEqual({ canceled: false, lost: true, success: false, message: 'REQUEST_FAILED', code: 501 });
    expect(t.modalStack.closeById(id)).toBe(true);
  });

  it('a network failure gives REQUEST_FAILED, not cancelled', async () => {
    const t = await load('http://127.0.0.1:1/api');
    const res = await t.apiRequest({ url: '/identity/user-detail' });
    expect(res).toEqual({ canceled: false, lost: true, success: false, message: 'REQUEST_FAILED', code: 501 });
  });

  it('an aborted call returns canceled', async () => {
    const t = await load();
    await sim.control('/delay', { path: '/identity/user-detail', ms: 10_000 });
    const ctrl = new AbortController();
    const pending = t.apiRequest({ url: '/identity/user-detail', abortSignal: ctrl.signal });
    await vi.waitFor(() => expect(t.sent).toHaveBeenCalled());
    ctrl.abort();
    expect(await pending).toEqual({ canceled: true, success: false, message: 'REQUEST_FAILED', code: 501 });

    const already = new AbortController();
    already.abort();
    expect(await t.apiRequest({ url: '/identity/user-detail', abortSignal: already.signal })).toMatchObject({
      canceled: true,
      code: 501,
    });
  });

  it('a 503 reloads the page, and still returns the answer', async () => {
    const t = await load();
    await sim.control('/storm', { status: 503, count: 1 });
    const res = await t.apiRequest({ url: '/identity/user-detail' });
    expect(res).toMatchObject({ success: false, code: 503 });
    expect(t.reload).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['trading sign-in', '/identity/trade/login'],
    ['trading refresh', '/identity/trade/refresh'],
  ])('a 503 to the %s does not reload', async (_label, path) => {
    const t = await load();
    await sim.control('/force', { path, status: 503 });
    const res =
      path === '/identity/trade/login'
        ? await t.identityService.loginTrade({ pin: '123456' })
        : await t.identityService.refreshTrade({ refreshToken: 'x' });
    expect(res).toMatchObject({ success: false, code: 503 });
    expect(t.reload).not.toHaveBeenCalled();
  });
});
