import { get, writable, type Readable } from 'svelte/store';
import { ENDPOINT_CONFIG } from '../../shell/config';
import { formatDate } from '../../shell/format/date';
import { Channel, inHost, invokeHost, osFacts } from '../../shell/host';
import { toastStore } from '../../shell/toast';
import { isIgnoredToday, putOffText, updateTargetKey } from './putOff';

/** The browser build's first page counts as this version. */
export const WEB_BASE_VERSION = '1.0.0';
export const UPDATE_IGNORED_KEY = 'update_ignored';
export const KNOWN_WEB_VERSION_KEY = 'app-version';

export type DownloadEvent =
  | { event: 'Started'; data?: { contentLength?: number | null } }
  | { event: 'Progress'; data?: { chunkLength?: number } }
  | { event: 'Finished' };

export interface UpdateInfo {
  currentVersion: string;
  version: string;
  required: boolean;
  /** An optional update the user put off today. */
  ignored: boolean;
  /** Bytes; 0 when not given. */
  downloadSize: number;
  notes: string;
  /** Only for an update of the desktop program. */
  exec?: { download(onEvent: (event: DownloadEvent) => void): Promise<void>; install(): Promise<void> };
}

export interface DownloadInfo {
  failed: boolean;
  loading: boolean;
  /** 0 to 100, fractional. */
  percent: number;
  /** Downloaded and verified. */
  ready: boolean;
}

export interface UpdaterDeps {
  inHost: () => boolean;
  invoke: <T = unknown>(cmd: string, args?: Record<string, unknown>) => Promise<T>;
  /** A page-side channel for the host's download events. */
  channel: (onMessage: (event: DownloadEvent) => void) => { toJSON(): string; close(): void };
  fetch: typeof fetch;
  updateUrl: string;
  targetKey: () => string;
  now: () => number;
  storage: () => Storage | undefined;
  toastError: (message: string) => void;
  log: (...args: unknown[]) => void;
}

export interface UpdaterStore {
  readonly loading: Readable<boolean>;
  readonly failed: Readable<boolean>;
  readonly info: Readable<UpdateInfo | null>;
  readonly nextVersion: Readable<string>;
  readonly downloadInfo: Readable<DownloadInfo | null>;
  /** "yyyy-MM-dd" on which the last check finished; empty before the first. Not a store of its own. */
  readonly lastCheckDate: string;
  check(): void;
  ignore(): void;
  download(): Promise<void>;
  install(): Promise<void>;
}

interface HostAnswer {
  rid: number;
  currentVersion: string;
  version: string;
  body?: string | null;
  rawJson?: { required?: unknown; platforms?: Record<string, { downloadSize?: unknown } | undefined> } | null;
}

function readKey(storage: Storage | undefined, key: string): string {
  try {
    return storage?.getItem(key) ?? '';
  } catch {
    return '';
  }
}

function writeKey(storage: Storage | undefined, key: string, value: string): void {
  try {
    storage?.setItem(key, value);
  } catch {
    // Storage off or full: the choice lasts for this page only.
  }
}

export function createUpdaterStore(deps: UpdaterDeps): UpdaterStore {
  const loading = writable(false);
  const failed = writable(false);
  const info = writable<UpdateInfo | null>(null);
  const nextVersion = writable('');
  const downloadInfo = writable<DownloadInfo | null>(null);
  let lastCheckDate = '';
  let running = false;
  let downloading = false;

  const today = () => formatDate(deps.now(), { format: 'yyyy-MM-dd' });

  function hostInfo(answer: HostAnswer): UpdateInfo {
    if (!answer || typeof answer !== 'object' || typeof answer.version !== 'string' || typeof answer.rid !== 'number')
      throw new Error('the updater answered no update');
    const raw = answer.rawJson && typeof answer.rawJson === 'object' ? answer.rawJson : {};
    const required = raw.required === true;
    const size = raw.platforms?.[deps.targetKey()]?.downloadSize;
    const rid = answer.rid;
    let bytesRid: number | null = null;
    return {
      currentVersion: String(answer.currentVersion ?? ''),
      version: answer.version,
      required,
      ignored: !required && isIgnoredToday(readKey(deps.storage(), UPDATE_IGNORED_KEY), answer.version, today()),
      downloadSize: typeof size === 'number' && Number.isFinite(size) && size > 0 ? size : 0,
      notes: typeof answer.body === 'string' ? answer.body : '',
      exec: {
        async download(onEvent) {
          const channel = deps.channel(onEvent);
          try {
            bytesRid = await deps.invoke<number>('plugin:updater|download', { onEvent: channel, rid });
          } catch (error) {
            channel.close();
            throw error;
          }
        },
        async install() {
          if (bytesRid === null) throw new Error('nothing downloaded');
          await deps.invoke('plugin:updater|install', { updateRid: rid, bytesRid });
        },
      },
    };
  }

  async function webInfo(): Promise<UpdateInfo | string> {
    const storage = deps.storage();
    const known = readKey(storage, KNOWN_WEB_VERSION_KEY);
    if (known === '') {
      writeKey(storage, KNOWN_WEB_VERSION_KEY, WEB_BASE_VERSION);
      return '';
    }
    const res = await deps.fetch(deps.updateUrl, { cache: 'no-cache' });
    if (!res.ok) throw new Error(`the update address answered ${res.status}`);
    const manifest = (await res.json()) as { version?: unknown; notes?: unknown };
    if (!manifest || typeof manifest.version !== 'string' || manifest.version === '') throw new Error('the manifest has no version');
    if (manifest.version === known) return manifest.version;
    return {
      currentVersion: WEB_BASE_VERSION,
      version: manifest.version,
      downloadSize: 0,
      ignored: false,
      notes: typeof manifest.notes === 'string' ? manifest.notes : '',
      required: false,
    };
  }

  async function fetchUpdateInfo(): Promise<UpdateInfo | string> {
    try {
      if (!deps.inHost()) return await webInfo();
      const answer = await deps.invoke<HostAnswer | null>('plugin:updater|check', {});
      return answer === null || answer === undefined ? '' : hostInfo(answer);
    } catch (error) {
      deps.log('Update check failed:', error);
      return 'failed';
    }
  }

  async function runUpdateCheck(): Promise<void> {
    running = true;
    loading.set(true);
    info.set(null);
    failed.set(false);
    downloadInfo.set(null);
    nextVersion.set('');
    const result = await fetchUpdateInfo();
    loading.set(false);
    if (typeof result === 'string') {
      failed.set(result === 'failed');
      nextVersion.set(result === 'failed' ? '' : result);
    } else {
      info.set(result);
      nextVersion.set(result.version);
    }
    lastCheckDate = today();
    running = false;
  }

  return {
    loading: { subscribe: loading.subscribe },
    failed: { subscribe: failed.subscribe },
    info: { subscribe: info.subscribe },
    nextVersion: { subscribe: nextVersion.subscribe },
    downloadInfo: { subscribe: downloadInfo.subscribe },
    get lastCheckDate() {
      return lastCheckDate;
    },
    check() {
      // A check during a download would replace the offer being fetched: the new offer would read
      // ready while its own package was never downloaded.
      if (running || downloading) return;
      void runUpdateCheck();
    },
    ignore() {
      const offered = get(info);
      if (!offered || offered.required) return;
      writeKey(deps.storage(), UPDATE_IGNORED_KEY, putOffText(offered.version, today()));
    },
    async download() {
      const offer = get(info);
      const exec = offer?.exec;
      if (!exec || downloading) return;
      downloading = true;
      const progress: DownloadInfo = { failed: false, loading: true, percent: 0, ready: false };
      downloadInfo.set({ ...progress });
      let total = 0;
      let received = 0;
      try {
        await exec.download((event) => {
          if (event?.event === 'Started') {
            const length = event.data?.contentLength;
            total = typeof length === 'number' && length > 0 ? length : 0;
          } else if (event?.event === 'Progress') {
            const chunk = event.data?.chunkLength;
            received += typeof chunk === 'number' && chunk > 0 ? chunk : 0;
            if (total !== 0) downloadInfo.set({ ...progress, percent: Math.min(100, (received / total) * 100) });
          }
        });
        // Only the offer whose package this is may read ready.
        if (get(info) !== offer) return;
        const now = get(downloadInfo) ?? progress;
        downloadInfo.set({ ...now, ready: true, loading: false });
      } catch (error) {
        deps.log('Update download failed:', error);
        deps.toastError('Failed to download update');
        const now = get(downloadInfo) ?? progress;
        downloadInfo.set({ ...now, failed: true, ready: false, loading: false });
      } finally {
        downloading = false;
      }
    },
    async install() {
      const exec = get(info)?.exec;
      if (!exec || !get(downloadInfo)?.ready) return;
      try {
        await exec.install();
        // The host's install starts the installer and ends the program, so this is seldom reached.
        await deps.invoke('plugin:process|restart');
      } catch (error) {
        deps.log('Update install failed:', error);
        deps.toastError('Failed to install new update');
      }
    },
  };
}

function defaultStorage(): Storage | undefined {
  try {
    return typeof localStorage === 'undefined' ? undefined : localStorage;
  } catch {
    return undefined;
  }
}

/** This window's updater. */
export const updaterStore: UpdaterStore = createUpdaterStore({
  inHost,
  invoke: (cmd, args) => invokeHost(cmd, args ?? {}),
  channel: (onMessage) => new Channel<DownloadEvent>(onMessage),
  fetch: (input, init) => fetch(input, init),
  updateUrl: ENDPOINT_CONFIG.UPDATE_URL,
  targetKey: () => updateTargetKey(osFacts()),
  now: () => Date.now(),
  storage: defaultStorage,
  toastError: (message) => toastStore.error(message),
  log: (...args) => console.error(...args),
});
