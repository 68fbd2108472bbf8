// A stand-in for the desktop host's page bridge in unit tests: the HTTP plug-in's commands are carried out
// with Node's own fetch (so requests really reach the loopback server), and the dialog, file and window
// commands are recorded with answers the test chooses. Install before the code under test is imported.

export interface InvokeCall {
  cmd: string;
  args: unknown;
  headers?: Record<string, string>;
}

export interface HostStandIn {
  calls: InvokeCall[];
  /** Answer of "plugin:dialog|save": a path, or null for a cancelled dialog. */
  savePath: string | null;
  /** When set, "plugin:fs|write_file" rejects with this text. */
  writeError: string | null;
  written: Array<{ path: string; bytes: Uint8Array }>;
  windows: string[];
  /**
   * How the other windows' pages answer a request to send their pending work and close: saved (the
   * default; the window then goes), not saved, or no answer at all.
   */
  otherPages: Record<string, 'saved' | 'not saved' | 'silent'>;
  uninstall(): void;
}

interface PendingRequest {
  method: string;
  url: string;
  headers: Array<[string, string]>;
  body: Uint8Array | null;
  abort: AbortController;
  cancelled: boolean;
}

interface PendingBody {
  reader: ReadableStreamDefaultReader<Uint8Array> | null;
  cancelled: boolean;
}

const CANCELLED = 'Request cancelled';

function withMarker(data: Uint8Array, marker: 0 | 1): ArrayBuffer {
  const out = new Uint8Array(data.byteLength + 1);
  out.set(data, 0);
  out[data.byteLength] = marker;
  return out.buffer;
}

export function installHostStandIn(options: { platform?: string; windowLabel?: string } = {}): HostStandIn {
  let nextId = 1;
  const requests = new Map<number, PendingRequest>();
  const bodies = new Map<number, PendingBody>();

  const state: HostStandIn = {
    calls: [],
    savePath: null,
    writeError: null,
    written: [],
    windows: [options.windowLabel ?? 'main'],
    otherPages: {},
    uninstall() {
      delete (window as Partial<Window>).__VANTREL_IN_HOST__;
      delete (window as Partial<Window>).__VANTREL_HOST__;
      delete (window as Partial<Window>).__VANTREL_OS__;
    },
  };

  const invoke = async (cmd: string, args: unknown = {}, opts?: { headers?: Record<string, string> }): Promise<unknown> => {
    state.calls.push({ cmd, args, headers: opts?.headers });
    const a = (args ?? {}) as Record<string, unknown>;
    switch (cmd) {
      case 'plugin:http|fetch': {
        let desc: { method: string; url: string; headers: Array<[string, string]>; data?: unknown };
        let body: Uint8Array | null = null;
        if (args instanceof Uint8Array || args instanceof ArrayBuffer) {
          desc = JSON.parse(decodeURIComponent(opts?.headers?.['Vantrel-Fetch'] ?? ''));
          body = new Uint8Array(args instanceof ArrayBuffer ? args : args.slice());
        } else {
          desc = (a.clientConfig ?? a) as typeof desc;
          if (typeof desc.data === 'string') body = new TextEncoder().encode(desc.data);
          else if (Array.isArray(desc.data)) body = Uint8Array.from(desc.data as number[]);
        }
        const rid = nextId++;
        requests.set(rid, { ...desc, body, abort: new AbortController(), cancelled: false });
        return rid;
      }
      case 'plugin:http|fetch_send': {
        const req = requests.get(a.rid as number);
        if (!req) throw `request ${String(a.rid)} not found`;
        if (req.cancelled) throw CANCELLED;
        let res: Response;
        try {
          res = await fetch(req.url, {
            method: req.method,
            headers: req.headers,
            body: (req.body ?? undefined) as BodyInit | undefined,
            signal: req.abort.signal,
          });
        } catch (err) {
          if (req.cancelled) throw CANCELLED;
          throw String(err);
        }
        const bodyId = nextId++;
        bodies.set(bodyId, { reader: res.body ? res.body.getReader() : null, cancelled: false });
        const headers: Array<[string, string]> = [];
        res.headers.forEach((value, name) => headers.push([name, value]));
        return { status: res.status, statusText: res.statusText, url: res.url, headers, rid: bodyId };
      }
      case 'plugin:http|fetch_read_body': {
        const body = bodies.get(a.rid as number);
        if (!body) throw `body ${String(a.rid)} not found`;
        if (body.cancelled) throw `body ${String(a.rid)} was cancelled`;
        if (!body.reader) return withMarker(new Uint8Array(0), 1);
        const { done, value } = await body.reader.read();
        if (body.cancelled) throw CANCELLED;
        return done ? withMarker(new Uint8Array(0), 1) : withMarker(value, 0);
      }
      case 'plugin:http|fetch_cancel': {
        const req = requests.get(a.rid as number);
        if (req) {
          req.cancelled = true;
          req.abort.abort();
        }
        return null;
      }
      case 'plugin:http|fetch_cancel_body': {
        const body = bodies.get(a.rid as number);
        if (body) {
          body.cancelled = true;
          void body.reader?.cancel().catch(() => {});
        }
        return null;
      }
      case 'plugin:dialog|save':
        return state.savePath;
      case 'plugin:fs|write_file': {
        if (state.writeError) throw state.writeError;
        const bytes = args instanceof Uint8Array ? args : new Uint8Array(args as ArrayBuffer);
        state.written.push({ path: decodeURIComponent(opts?.headers?.path ?? ''), bytes: bytes.slice() });
        return null;
      }
      case 'plugin:window|get_all_windows':
        return [...state.windows];
      case 'plugin:event|listen':
        listeners.set(a.event as string, a.handler as number);
        return nextId++;
      case 'plugin:event|emit_to': {
        // The other windows' side of the sign-out: they answer through the host, and a saved one goes.
        const label = (a.target as { label: string }).label;
        const answer = state.otherPages[label] ?? 'saved';
        const handler = listeners.get('app://pending-sent');
        if (a.event !== 'app://send-pending-and-close' || answer === 'silent' || handler === undefined) return null;
        const saved = answer === 'saved';
        const request = (a.payload as { request: number }).request;
        setTimeout(() => {
          if (saved) state.windows = state.windows.filter((w) => w !== label);
          callbacks.get(handler)?.({ event: 'app://pending-sent', id: 0, payload: { label, request, saved } });
        }, 0);
        return null;
      }
      default:
        return null;
    }
  };

  let cb = 1;
  const callbacks = new Map<number, (payload: unknown) => void>();
  const listeners = new Map<string, number>();
  Object.assign(window, {
    __VANTREL_IN_HOST__: true,
    __VANTREL_OS__: Object.freeze({
      eol: '\n',
      os_type: 'windows',
      platform: options.platform ?? 'windows',
      family: 'windows',
      version: '10',
      arch: 'x86_64',
      exe_extension: 'exe',
    }),
    __VANTREL_HOST__: {
      windowLabel: options.windowLabel ?? 'main',
      webviewLabel: options.windowLabel ?? 'main',
      invoke,
      transformCallback: (fn: (payload: unknown) => void) => {
        callbacks.set(cb, fn);
        return cb++;
      },
      unregisterCallback: (id: number) => callbacks.delete(id),
    },
  });
  return state;
}
