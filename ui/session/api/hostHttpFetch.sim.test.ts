import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { startSim, DEMO_USER, type RunningSim } from '../../test-support/sim';
import { installHostStandIn, type HostStandIn } from '../../test-support/hostStandIn';
import { createHostHttpFetch } from './hostHttpFetch';
import type { HostInvoke } from './httpTypes';

let sim: RunningSim;
let host: HostStandIn;

beforeAll(async () => {
  sim = await startSim();
  await import('./apiRequest');
}, 60_000);

afterAll(async () => {
  await sim?.stop();
});

beforeEach(async () => {
  await sim.reset();
});

afterEach(() => {
  host?.uninstall();
  vi.restoreAllMocks();
});

async function loadInHost() {
  host = installHostStandIn({ platform: 'windows' });
  vi.resetModules();
  const api = await import('./apiRequest');
  const { identityService } = await import('../identity/identityService');
  const { setAccessToken } = await import('../session/state');
  const { CIPHER_PASSPHRASE } = await import('../../shell/config');
  const { encryptPassword } = await import('../crypto/encryptPassword');
  const { page } = await import('./page');
  vi.spyOn(page, 'reload').mockImplementation(() => {});
  api.setApiBaseUrl(sim.apiUrl);
  const fetchCalls = () => host.calls.filter((c) => c.cmd === 'plugin:http|fetch');
  const described = (call: { args: unknown; headers?: Record<string, string> }) =>
    call.headers?.['Vantrel-Fetch']
      ? JSON.parse(decodeURIComponent(call.headers['Vantrel-Fetch']))
      : (call.args as { clientConfig: unknown }).clientConfig;
  return { ...api, identityService, setAccessToken, CIPHER_PASSPHRASE, encryptPassword, fetchCalls, described };
}

describe('REST through the host\'s HTTP plug-in', () => {
  it('signs in and reads the user detail, with the host\'s platform in the application headers', async () => {
    const t = await loadInHost();
    const login = await t.identityService.login({
      username: DEMO_USER.username,
      password: t.encryptPassword(DEMO_USER.password, t.CIPHER_PASSPHRASE),
    });
    expect(login).toMatchObject({ success: true, code: 200 });
    const sent = t.described(t.fetchCalls()[0]);
    expect(sent.method).toBe('POST');
    expect(sent.url).toBe(`${sim.apiUrl}/identity/login`);
    expect(sent.headers).toEqual(expect.arrayContaining([['X-APP-PLATFORM', 'windows'], ['Content-Type', 'application/json']]));

    t.setAccessToken(login.data!.token.accessToken);
    const detail = await t.identityService.getUserDetail();
    expect(detail).toMatchObject({ success: true, code: 200, data: { username: DEMO_USER.username } });
    expect(t.described(t.fetchCalls()[1]).headers).toEqual(
      expect.arrayContaining([['Authorization', `Bearer ${login.data!.token.accessToken}`]]),
    );
  });

  it('a wrong password comes back as the broker\'s failure', async () => {
    const t = await loadInHost();
    const res = await t.identityService.login({
      username: DEMO_USER.username,
      password: t.encryptPassword('wrong', t.CIPHER_PASSPHRASE),
    });
    expect(res.success).toBe(false);
    expect(res.code).toBeGreaterThanOrEqual(400);
    expect(typeof res.message).toBe('string');
  });

  it('a 204 has no body and counts as a failure whose outcome is unknown', async () => {
    const t = await loadInHost();
    await sim.control('/force', { path: '/identity/logout', status: 204 });
    expect(await t.identityService.logout({ refreshToken: '' })).toEqual({
      canceled: false,
      lost: true,
      success: false,
      message: 'REQUEST_FAILED',
      code: 501,
    });
    expect(host.calls.some((c) => c.cmd === 'plugin:http|fetch_read_body')).toBe(false);
  });

  it('an abort while sending cancels the request', async () => {
    const t = await loadInHost();
    await sim.control('/delay', { path: '/identity/user-detail', ms: 10_000 });
    const ctrl = new AbortController();
    const pending = t.identityService.getUserDetail(ctrl.signal);
    await vi.waitFor(() => expect(host.calls.some((c) => c.cmd === 'plugin:http|fetch_send')).toBe(true));
    ctrl.abort();
    expect(await pending).toEqual({ canceled: true, success: false, message: 'REQUEST_FAILED', code: 501 });
    const rid = host.calls.find((c) => c.cmd === 'plugin:http|fetch_send')!.args as { rid: number };
    expect(host.calls).toContainEqual(expect.objectContaining({ cmd: 'plugin:http|fetch_cancel', args: { rid: rid.rid } }));
  });

  it('an already aborted signal never reaches the plug-in', async () => {
    const t = await loadInHost();
    const ctrl = new AbortController();
    ctrl.abort();
    expect(await t.identityService.getUserDetail(ctrl.signal)).toMatchObject({ canceled: true, code: 501 });
    expect(t.fetchCalls()).toHaveLength(0);
  });

  it('a multipart form goes as raw bytes with the type and boundary the form gives itself', async () => {
    const t = await loadInHost();
    const form = new FormData();
    form.append('name', 'thumb');
    await t.apiRequest({ url: '/identity/logout', method: 'post', payload: form });
    const call = t.fetchCalls()[0];
    const sent = t.described(call);
    const type = (sent.headers as Array<[string, string]>).find(([n]) => n.toLowerCase() === 'content-type')?.[1];
    expect(type).toMatch(/^multipart\/form-data; boundary=/);
    expect(new TextDecoder().decode(call.args as Uint8Array)).toContain('name="name"');
  });
});

describe('reading the body in chunks', () => {
  function scripted(chunks: number[][], onCancelBody?: () => void) {
    const calls: string[] = [];
    let read = 0;
    let pendingRead: ((v: unknown) => void) | null = null;
    const invoke: HostInvoke = async (cmd) => {
      calls.push(cmd);
      if (cmd === 'plugin:http|fetch') return 7;
      if (cmd === 'plugin:http|fetch_send') return { status: 200, statusText: 'OK', url: 'u', headers: [], rid: 8 };
      if (cmd === 'plugin:http|fetch_read_body') {
        if (read < chunks.length) return new Uint8Array(chunks[read++]).buffer;
        return new Promise((resolve) => (pendingRead = resolve));
      }
      if (cmd === 'plugin:http|fetch_cancel_body') {
        onCancelBody?.();
        pendingRead?.(new Uint8Array([1]).buffer);
      }
      return null;
    };
    return { fetch: createHostHttpFetch(invoke), calls };
  }

  it('joins the bytes before each marker and stops at the end marker, whose other bytes are not used', async () => {
    const { fetch } = scripted([[104, 105, 0], [33, 0], [99, 1]]);
    const res = await fetch('u');
    expect(await res.text()).toBe('hi!');
  });

  it('an abort while reading cancels the body', async () => {
    const ctrl = new AbortController();
    const { fetch, calls } = scripted([[104, 0]]);
    const res = await fetch('u', { signal: ctrl.signal });
    const body = res.text();
    await vi.waitFor(() => expect(calls.filter((c) => c === 'plugin:http|fetch_read_body')).toHaveLength(2));
    ctrl.abort();
    await expect(body).rejects.toThrow('Request cancelled');
    expect(calls).toContain('plugin:http|fetch_cancel_body');
  });
});
