import { describe, expect, it, vi } from 'vitest';
import { SessionRestore, type RestoreDeps, type RestoreResultLike } from './restore.svelte';

function deps(token: string | null, answer?: RestoreResultLike) {
  const d = {
    getRefreshToken: vi.fn(() => token),
    setRemoveRefreshToken: vi.fn(),
    refresh: vi.fn(async () => answer ?? { success: false, code: 501 }),
    setAuth: vi.fn(),
  } satisfies RestoreDeps;
  return d;
}

describe('SessionRestore', () => {
  it('starts restoring; without a stored token sends nothing and ends at once', async () => {
    const d = deps(null);
    const r = new SessionRestore(d);
    expect(r.restoring).toBe(true);
    await r.run();
    expect(d.refresh).not.toHaveBeenCalled();
    expect(r).toMatchObject({ restoring: false, failed: false });
  });

  it('adopts the answer on success', async () => {
    const data = { user: { username: 'demo' } };
    const d = deps('rt-1', { success: true, code: 200, data });
    const r = new SessionRestore(d);
    await r.run();
    expect(d.refresh).toHaveBeenCalledWith({ refreshToken: 'rt-1' });
    expect(d.setAuth).toHaveBeenCalledWith(data);
    expect(r).toMatchObject({ restoring: false, failed: false });
  });

  it.each([400, 404])('a %i answer forgets the token quietly', async (code) => {
    const d = deps('rt-1', { success: false, code });
    const r = new SessionRestore(d);
    await r.run();
    expect(d.setRemoveRefreshToken).toHaveBeenCalledOnce();
    expect(d.setAuth).not.toHaveBeenCalled();
    expect(r).toMatchObject({ restoring: false, failed: false });
  });

  it.each([500, 501, 401, 503])('a %i answer fails and keeps the token', async (code) => {
    const d = deps('rt-1', { success: false, code });
    const r = new SessionRestore(d);
    await r.run();
    expect(d.setRemoveRefreshToken).not.toHaveBeenCalled();
    expect(r).toMatchObject({ restoring: false, failed: true });
  });

  it('"Try again" clears the failure while it runs; "Relogin" clears it without touching the token', async () => {
    const d = deps('rt-1', { success: false, code: 500 });
    const r = new SessionRestore(d);
    await r.run();
    let resolve!: (v: RestoreResultLike) => void;
    d.refresh.mockImplementationOnce(() => new Promise((res) => (resolve = res)));
    const again = r.run();
    expect(r).toMatchObject({ restoring: true, failed: false });
    resolve({ success: false, code: 500 });
    await again;
    expect(r.failed).toBe(true);
    r.relogin();
    expect(r).toMatchObject({ restoring: false, failed: false });
    expect(d.setRemoveRefreshToken).not.toHaveBeenCalled();
  });
});
