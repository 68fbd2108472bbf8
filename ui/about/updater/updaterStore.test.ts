import { afterEach, describe, expect, it, vi } from 'vitest';
import { get } from 'svelte/store';
import { Channel } from '../../shell/host';
import { TestBridge } from '../../shell/host/testBridge';
import { createUpdaterStore, type DownloadEvent, type UpdaterDeps } from './updaterStore';

const DAY1 = new Date(2026, 11, 16, 9, 0).getTime();
const DAY2 = new Date(2026, 11, 17, 9, 0).getTime();

const flush = () => new Promise((r) => setTimeout(r, 0));

function answer(version: string, extra: { required?: unknown; size?: unknown; body?: string | null } = {}) {
  return {
    rid: 7,
    currentVersion: '1.0.0',
    version,
    date: null,
    body: extra.body ?? null,
    rawJson: { version, required: extra.required, platforms: { 'linux-x86_64': { url: 'https://x', signature: 's', downloadSize: extra.size } } },
  };
}

function setup(options: { host?: boolean; fetch?: typeof fetch } = {}) {
  const bridge = new TestBridge();
  let now = DAY1;
  const storage = window.localStorage;
  storage.clear();
  const toasts: string[] = [];
  const deps: UpdaterDeps = {
    inHost: () => options.host ?? true,
    invoke: (cmd, args) => bridge.invoke(cmd, args) as Promise<never>,
    channel: (onMessage) => new Channel<DownloadEvent>(onMessage, bridge),
    fetch: options.fetch ?? (vi.fn() as unknown as typeof fetch),
    updateUrl: 'https://127.0.0.1:4443/download/vantrel/latest.json',
    targetKey: () => 'linux-x86_64',
    now: () => now,
    storage: () => storage,
    toastError: (m) => toasts.push(m),
    log: () => {},
  };
  const store = createUpdaterStore(deps);
  return { bridge, store, toasts, storage, setDay: (t: number) => (now = t), cmds: () => bridge.calls.map((c) => c.cmd) };
}

afterEach(() => window.localStorage.clear());

describe('the host check', () => {
  it('two calls in a row make one check, whose answer becomes the offer', async () => {
    const { bridge, store, cmds } = setup();
    let release!: (v: unknown) => void;
    bridge.answers.set('plugin:updater|check', () => new Promise((r) => (release = r)));
    store.check();
    store.check();
    expect(get(store.loading)).toBe(true);
    expect(cmds()).toEqual(['plugin:updater|check']);
    release(answer('1.2.0-rc.1', { required: true, size: 2048, body: '# Notes' }));
    await flush();
    expect(get(store.loading)).toBe(false);
    expect(get(store.info)).toMatchObject({ currentVersion: '1.0.0', version: '1.2.0-rc.1', required: true, ignored: false, downloadSize: 2048, notes: '# Notes' });
    expect(get(store.nextVersion)).toBe('1.2.0-rc.1');
    expect(store.lastCheckDate).toBe('2026-12-16');
  });

  it.each([
    ['no newer version', () => null, { info: null, failed: false, nextVersion: '' }],
    ['a refused check', () => Promise.reject('updater: no network'), { info: null, failed: true, nextVersion: '' }],
    ['an answer without a version', () => ({ rid: 1 }), { info: null, failed: true, nextVersion: '' }],
  ])('%s', async (_name, reply, expected) => {
    const { bridge, store } = setup();
    bridge.answers.set('plugin:updater|check', reply);
    expect(store.lastCheckDate).toBe('');
    store.check();
    await flush();
    expect({ info: get(store.info), failed: get(store.failed), nextVersion: get(store.nextVersion) }).toEqual(expected);
    expect(store.lastCheckDate).toBe('2026-12-16');
  });

  it.each([
    [{ required: 'yes', size: -5 }, false, 0],
    [{ required: true, size: '12' }, true, 0],
    [{ size: 1536 }, false, 1536],
  ])('manifest facts %j: required %s, size %s', async (extra, required, size) => {
    const { bridge, store } = setup();
    bridge.answers.set('plugin:updater|check', () => answer('1.2.0', extra));
    store.check();
    await flush();
    expect(get(store.info)).toMatchObject({ required, downloadSize: size });
  });
});

describe('putting an update off for the day', () => {
  it('is kept for that version and that day only', async () => {
    const { bridge, store, storage, setDay } = setup();
    let offered = '1.2.0';
    bridge.answers.set('plugin:updater|check', () => answer(offered));
    const checkNow = async () => {
      store.check();
      await flush();
      return get(store.info)?.ignored;
    };
    expect(await checkNow()).toBe(false);
    store.ignore();
    expect(storage.getItem('update_ignored')).toBe('1.2.0_2026-12-16');
    // The offer on show stays as it was.
    expect(get(store.info)?.ignored).toBe(false);
    expect(await checkNow()).toBe(true);
    offered = '1.3.0';
    expect(await checkNow()).toBe(false);
    offered = '1.2.0';
    setDay(DAY2);
    expect(await checkNow()).toBe(false);
  });

  it('a required update cannot be put off', async () => {
    const { bridge, store, storage } = setup();
    storage.setItem('update_ignored', '1.2.0_2026-12-16');
    bridge.answers.set('plugin:updater|check', () => answer('1.2.0', { required: true }));
    store.check();
    await flush();
    expect(get(store.info)?.ignored).toBe(false);
    storage.clear();
    store.ignore();
    expect(storage.getItem('update_ignored')).toBeNull();
  });
});

describe('download and install', () => {
  async function offered(download: (args: { onEvent: { toJSON(): string }; rid: number }, bridge: TestBridge) => unknown) {
    const s = setup();
    s.bridge.answers.set('plugin:updater|check', () => answer('1.2.0'));
    s.bridge.answers.set('plugin:updater|download', (args) => download(args, s.bridge));
    s.store.check();
    await flush();
    return s;
  }
  // The host calls the channel's callback, named in the arguments as "__CHANNEL__:<id>".
  const send = (bridge: TestBridge, channel: { toJSON(): string }, messages: DownloadEvent[]) => {
    const id = Number(channel.toJSON().split(':')[1]);
    messages.forEach((message, index) => bridge.call(id, { index, message }));
    bridge.call(id, { index: messages.length, end: true });
  };

  it('follows the progress by the announced length and ends ready; install then asks for the restart', async () => {
    const seen: number[] = [];
    const { bridge, store, cmds } = await offered((args, b) => {
      send(b, args.onEvent, [
        { event: 'Started', data: { contentLength: 200 } },
        { event: 'Progress', data: { chunkLength: 50 } },
        { event: 'Progress', data: { chunkLength: 150 } },
        { event: 'Finished' },
      ]);
      return 99;
    });
    const stop = store.downloadInfo.subscribe((d) => d && seen.push(d.percent));
    bridge.answers.set('plugin:updater|install', () => null);
    bridge.answers.set('plugin:process|restart', () => null);
    await store.install();
    expect(cmds()).not.toContain('plugin:updater|install');
    await store.download();
    stop();
    expect(seen).toEqual([0, 25, 100, 100]);
    expect(get(store.downloadInfo)).toEqual({ failed: false, loading: false, percent: 100, ready: true });
    expect(bridge.callbacks.size).toBe(0);
    await store.install();
    expect(bridge.calls.slice(-2)).toEqual([
      { cmd: 'plugin:updater|install', args: { updateRid: 7, bytesRid: 99 } },
      { cmd: 'plugin:process|restart', args: {} },
    ]);
  });

  it('without a length the percent stays 0 and it still ends ready', async () => {
    const { store } = await offered((args, b) => {
      send(b, args.onEvent, [{ event: 'Started', data: { contentLength: null } }, { event: 'Progress', data: { chunkLength: 10 } }, { event: 'Finished' }]);
      return 1;
    });
    await store.download();
    expect(get(store.downloadInfo)).toEqual({ failed: false, loading: false, percent: 0, ready: true });
  });

  it('a failed download says so, is not ready and may be tried again; a second start meanwhile does nothing', async () => {
    let fail = true;
    const s = await offered(() => (fail ? Promise.reject('updater: signature verification failed') : 3));
    const first = s.store.download();
    void s.store.download();
    await first;
    expect(s.cmds().filter((c) => c === 'plugin:updater|download')).toHaveLength(1);
    expect(s.toasts).toEqual(['Failed to download update']);
    expect(get(s.store.downloadInfo)).toEqual({ failed: true, loading: false, percent: 0, ready: false });
    expect(s.bridge.callbacks.size).toBe(0);
    await s.store.install();
    expect(s.cmds()).not.toContain('plugin:updater|install');
    fail = false;
    await s.store.download();
    expect(get(s.store.downloadInfo)?.ready).toBe(true);
  });

  it('a failed install says so', async () => {
    const s = await offered(() => 3);
    s.bridge.answers.set('plugin:updater|install', () => Promise.reject('updater: cannot start the installer'));
    await s.store.download();
    await s.store.install();
    expect(s.toasts).toEqual(['Failed to install new update']);
    expect(s.cmds()).not.toContain('plugin:process|restart');
  });

  it('a check while the package downloads changes nothing: the offer being fetched installs', async () => {
    let finish!: (rid: number) => void;
    const s = await offered(() => new Promise<number>((r) => (finish = r)));
    s.bridge.answers.set('plugin:updater|check', () => ({ ...answer('1.3.0'), rid: 8 }));
    s.bridge.answers.set('plugin:updater|install', () => null);
    s.bridge.answers.set('plugin:process|restart', () => null);
    const download = s.store.download();
    await flush();
    s.store.check();
    await flush();
    expect(s.cmds().filter((c) => c === 'plugin:updater|check')).toHaveLength(1);
    expect(get(s.store.info)?.version).toBe('1.2.0');
    finish(42);
    await download;
    expect(get(s.store.downloadInfo)?.ready).toBe(true);
    await s.store.install();
    expect(s.toasts).toEqual([]);
    expect(s.bridge.calls.find((c) => c.cmd === 'plugin:updater|install')?.args).toEqual({ updateRid: 7, bytesRid: 42 });
  });

  it('a new check clears the offer and the download', async () => {
    const s = await offered(() => 3);
    await s.store.download();
    s.store.check();
    expect(get(s.store.info)).toBeNull();
    expect(get(s.store.downloadInfo)).toBeNull();
  });
});

describe('the browser build', () => {
  const published = (version: unknown, notes?: unknown) =>
    vi.fn(async () => new Response(JSON.stringify({ version, notes }), { status: 200 })) as unknown as typeof fetch;

  it('counts the first visit as up to date without asking', async () => {
    const fetchFn = published('1.4.0');
    const { store, storage } = setup({ host: false, fetch: fetchFn });
    store.check();
    await flush();
    expect(fetchFn).not.toHaveBeenCalled();
    expect(storage.getItem('app-version')).toBe('1.0.0');
    expect({ info: get(store.info), nextVersion: get(store.nextVersion), failed: get(store.failed) }).toEqual({ info: null, nextVersion: '', failed: false });
  });

  it.each([
    ['the acknowledged version', '1.0.0', published('1.0.0'), { info: null, nextVersion: '1.0.0', failed: false }],
    [
      'a newer version',
      '1.0.0',
      published('1.4.0', '# Web'),
      { info: { currentVersion: '1.0.0', version: '1.4.0', downloadSize: 0, ignored: false, notes: '# Web', required: false }, nextVersion: '1.4.0', failed: false },
    ],
    ['a manifest without a version', '1.0.0', published(null), { info: null, nextVersion: '', failed: true }],
    ['no answer', '1.0.0', vi.fn(async () => Promise.reject(new TypeError('Failed to fetch'))) as unknown as typeof fetch, { info: null, nextVersion: '', failed: true }],
  ])('%s', async (_name, known, fetchFn, expected) => {
    const { store, storage } = setup({ host: false, fetch: fetchFn });
    storage.setItem('app-version', known);
    store.check();
    await flush();
    await flush();
    expect({ info: get(store.info), nextVersion: get(store.nextVersion), failed: get(store.failed) }).toEqual(expected);
    expect(fetchFn).toHaveBeenCalledWith('https://127.0.0.1:4443/download/vantrel/latest.json', { cache: 'no-cache' });
  });
});
