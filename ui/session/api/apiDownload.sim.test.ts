import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { startSim, type RunningSim } from '../../test-support/sim';
import { startFixture, type Fixture } from '../../test-support/fixtureServer';
import { installHostStandIn, type HostStandIn } from '../../test-support/hostStandIn';

let sim: RunningSim;
let fixture: Fixture;
let host: HostStandIn | null = null;

beforeAll(async () => {
  sim = await startSim();
  fixture = await startFixture();
  await import('./apiRequest');
}, 60_000);

afterAll(async () => {
  await sim?.stop();
  await fixture?.stop();
});

beforeEach(async () => {
  await sim.reset();
});

afterEach(() => {
  host?.uninstall();
  host = null;
  vi.restoreAllMocks();
});

/** Fresh modules, so the transport is chosen anew for the host or the browser. */
async function load(apiUrl: string, inHost: boolean) {
  if (inHost) host = installHostStandIn();
  vi.resetModules();
  const api = await import('./apiRequest');
  const { modalStack } = await import('../../shell/modal/modalStack');
  const { page } = await import('./page');
  api.setApiBaseUrl(apiUrl);
  vi.spyOn(page, 'reload').mockImplementation(() => {});
  return { ...api, modalStack };
}

const fileQuery = (cd: string) => ({ cd });
const saveCall = () => host!.calls.find((c) => c.cmd === 'plugin:dialog|save')?.args as {
  options: { defaultPath: string; filters: Array<{ name: string; extensions: string[] }> };
};

describe('apiDownload in the host', () => {
  it.each([
    ['a quoted name', 'attachment; filename="orders.xlsx"', 'orders.xlsx', 'XLSX', 'xlsx'],
    ['an unquoted name', 'attachment; filename=done-2026.csv', 'done-2026.csv', 'CSV', 'csv'],
    ['path separators and ".." stripped', 'attachment; filename="../../etc/passwd.xlsx"', 'etcpasswd.xlsx', 'XLSX', 'xlsx'],
    ['backslashes stripped', 'attachment; filename="..\\..\\Windows\\evil.bat"', 'Windowsevil.bat', 'BAT', 'bat'],
    ['nothing left after stripping', 'attachment; filename="../.."', 'download', 'DOWNLOAD', 'download'],
  ])('offers the server\'s name (%s) with one filter', async (_label, cd, name, filterName, ext) => {
    const t = await load(fixture.apiUrl, true);
    host!.savePath = '/home/user/Documents/saved.bin';
    const res = await t.apiDownload({ url: '/file', queries: fileQuery(cd) });
    expect(res).toBeUndefined();
    expect(saveCall().options).toEqual({ defaultPath: name, filters: [{ name: filterName, extensions: [ext] }] });
    expect(host!.written).toHaveLength(1);
    expect(host!.written[0].path).toBe('/home/user/Documents/saved.bin');
    expect(new TextDecoder().decode(host!.written[0].bytes)).toBe('xlsx-bytes');
  });

  it('without Content-Disposition offers "download" (a real broker file answer)', async () => {
    const t = await load(`${sim.baseUrl}/__sim`, true);
    host!.savePath = '/tmp/x';
    expect(await t.apiDownload({ url: '/media/bank/bcn.svg' })).toBeUndefined();
    expect(saveCall().options).toEqual({ defaultPath: 'download', filters: [{ name: 'DOWNLOAD', extensions: ['download'] }] });
    expect(new TextDecoder().decode(host!.written[0].bytes)).toContain('<svg');
  });

  it('the filename option wins over the header', async () => {
    const t = await load(fixture.apiUrl, true);
    host!.savePath = '/tmp/x';
    await t.apiDownload({ url: '/file', queries: fileQuery('attachment; filename="server.xlsx"'), filename: 'mine.pdf' });
    expect(saveCall().options).toEqual({ defaultPath: 'mine.pdf', filters: [{ name: 'PDF', extensions: ['pdf'] }] });
  });

  it('a cancelled dialog writes nothing and returns nothing', async () => {
    const t = await load(fixture.apiUrl, true);
    host!.savePath = null;
    expect(await t.apiDownload({ url: '/file' })).toBeUndefined();
    expect(host!.written).toHaveLength(0);
  });

  it('a failed write returns "Failed to save file"', async () => {
    const t = await load(fixture.apiUrl, true);
    host!.savePath = '/nowhere/x.xlsx';
    host!.writeError = 'forbidden path: /nowhere/x.xlsx';
    expect(await t.apiDownload({ url: '/file' })).toEqual({
      canceled: false,
      code: 501,
      message: 'Failed to save file',
      success: false,
    });
  });

  it('a 201 answer is a failure value carrying code 201, without a success field', async () => {
    const t = await load(sim.apiUrl, true);
    await sim.control('/force', { path: '/portfolio/order/done/export', status: 201, message: 'Created' });
    const res = await t.apiDownload({ url: '/portfolio/order/done/export', method: 'post', auth: 'trade' });
    expect(res).toEqual({ data: null, message: 'Created', code: 201 });
    expect(host!.calls.some((c) => c.cmd === 'plugin:dialog|save')).toBe(false);
  });

  it('a 401 answer marks the session expired; a 503 reloads unless told not to', async () => {
    const t = await load(sim.apiUrl, true);
    const { page } = await import('./page');
    await sim.control('/force', { path: '/portfolio/order/done/export', status: 401 });
    expect(await t.apiDownload({ url: '/portfolio/order/done/export', method: 'post' })).toMatchObject({ code: 401 });
    expect(t.modalStack.isOpen(999888)).toBe(true);
    await sim.control('/force', { path: '/portfolio/order/done/export', status: 503, count: 2 });
    await t.apiDownload({ url: '/portfolio/order/done/export', method: 'post', refreshUnavailable: false });
    expect(page.reload).not.toHaveBeenCalled();
    await t.apiDownload({ url: '/portfolio/order/done/export', method: 'post' });
    expect(page.reload).toHaveBeenCalledTimes(1);
  });
});

describe('apiDownload in a browser', () => {
  it('clicks a temporary link named after the file, then removes it and revokes its URL', async () => {
    const t = await load(fixture.apiUrl, false);
    const blobs: Blob[] = [];
    const create = vi.fn((b: Blob) => (blobs.push(b), 'blob:test-1'));
    const revoke = vi.fn();
    Object.assign(URL, { createObjectURL: create, revokeObjectURL: revoke });
    const clicked: Array<{ download: string; href: string; inDocument: boolean }> = [];
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      clicked.push({ download: this.download, href: this.href, inDocument: document.body.contains(this) });
    });
    const res = await t.apiDownload({ url: '/file', queries: fileQuery('attachment; filename="orders.xlsx"') });
    expect(res).toBeUndefined();
    expect(clicked).toEqual([{ download: 'orders.xlsx', href: 'blob:test-1', inDocument: true }]);
    expect(await blobs[0].text()).toBe('xlsx-bytes');
    expect(revoke).toHaveBeenCalledWith('blob:test-1');
    expect(document.querySelectorAll('a[download]')).toHaveLength(0);
  });
});
