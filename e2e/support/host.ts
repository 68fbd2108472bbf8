// Starts the real host binary under the test display with a fresh HOME and XDG folders,
// talks to its test page (vantrel-testpages build) over stdin/stdout, and reads window
// state from outside with xdotool and xprop, as a desktop sees it.
import { spawn, execFileSync, type ChildProcess } from 'node:child_process';
import { mkdtempSync, mkdirSync, writeFileSync, readFileSync, existsSync, rmSync, chmodSync, readdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

export const repoRoot = fileURLToPath(new URL('../..', import.meta.url));
export const buildDir = process.env.VANTREL_BUILD_DIR ?? join(repoRoot, 'build');
export const testPagesBinary = join(buildDir, 'host', 'app', 'vantrel-testpages');

export interface Report {
  [key: string]: unknown;
}

/** Polls `probe` until it returns a value other than undefined/false, or fails after `timeoutMs`. */
export async function waitFor<T>(probe: () => T | undefined | false | Promise<T | undefined | false>, what: string, timeoutMs = 20_000): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const v = await probe();
    if (v !== undefined && v !== false) return v as T;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

function run(cmd: string, args: string[]): string {
  try {
    return execFileSync(cmd, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  } catch {
    return '';
  }
}

/** A per-test user: HOME, XDG folders and a desktop handler that records the addresses it is given. */
export class TestUser {
  readonly root = mkdtempSync(join(tmpdir(), 'vantrel-e2e-'));
  readonly openedLog = join(this.root, 'opened.txt');
  readonly env: NodeJS.ProcessEnv;

  constructor() {
    const runtime = join(this.root, 'run');
    const config = join(this.root, 'config');
    const data = join(this.root, 'data');
    for (const d of [runtime, config, data, join(this.root, 'cache'), join(this.root, 'state'), join(data, 'applications')]) mkdirSync(d, { recursive: true });
    chmodSync(runtime, 0o700);
    // The desktop's default program for links is a script that only writes the address down.
    const recorder = join(this.root, 'record-url');
    writeFileSync(recorder, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${this.openedLog}'\n`);
    chmodSync(recorder, 0o755);
    writeFileSync(join(data, 'applications', 'vantrel-test-opener.desktop'),
      `[Desktop Entry]\nType=Application\nName=Test opener\nExec=${recorder} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;x-scheme-handler/tel;\nNoDisplay=true\n`);
    writeFileSync(join(config, 'mimeapps.list'),
      '[Default Applications]\n' + ['http', 'https', 'mailto', 'tel'].map((s) => `x-scheme-handler/${s}=vantrel-test-opener.desktop\n`).join(''));
    this.env = {
      PATH: process.env.PATH,
      DISPLAY: process.env.DISPLAY,
      HOME: this.root,
      XDG_RUNTIME_DIR: runtime,
      XDG_CONFIG_HOME: config,
      XDG_DATA_HOME: data,
      XDG_CACHE_HOME: join(this.root, 'cache'),
      XDG_STATE_HOME: join(this.root, 'state'),
      XDG_DATA_DIRS: '/usr/share',
      XDG_CURRENT_DESKTOP: 'X-Vantrel-Test',
      GIO_USE_VFS: 'local',
      LANG: 'C.UTF-8',
    };
  }

  opened(): string[] {
    return existsSync(this.openedLog) ? readFileSync(this.openedLog, 'utf8').split('\n').filter(Boolean) : [];
  }

  /** Processes of `binary` running as this user (matched by its private runtime folder). */
  processes(binary = testPagesBinary): number[] {
    const out: number[] = [];
    for (const name of readdirSync('/proc')) {
      if (!/^\d+$/.test(name)) continue;
      try {
        const env = readFileSync(`/proc/${name}/environ`, 'utf8');
        if (!env.split('\0').includes(`XDG_RUNTIME_DIR=${this.env.XDG_RUNTIME_DIR}`)) continue;
        const cmd = readFileSync(`/proc/${name}/cmdline`, 'utf8').split('\0')[0];
        if (cmd === binary) out.push(Number(name));
      } catch {
        /* gone or not ours */
      }
    }
    return out;
  }

  dispose() {
    rmSync(this.root, { recursive: true, force: true });
  }

  /** Like dispose, for after the host ran: its web processes may still write their caches for a moment. */
  async disposeWhenReleased(): Promise<void> {
    for (let attempt = 0; ; attempt++) {
      try {
        this.dispose();
        return;
      } catch (error) {
        if (attempt >= 20) throw error;
        await new Promise((r) => setTimeout(r, 250));
      }
    }
  }
}

export class HostProcess {
  readonly child: ChildProcess;
  readonly reports: Report[] = [];
  readonly exited: Promise<number | null>;
  exitCode: number | null | undefined = undefined;
  stderr = '';
  private nextId = 1;
  private buffer = '';

  constructor(readonly user: TestUser, binary = testPagesBinary) {
    this.child = spawn(binary, [], { env: user.env, cwd: user.root, stdio: ['pipe', 'pipe', 'pipe'] });
    this.child.stdout!.setEncoding('utf8');
    this.child.stdout!.on('data', (chunk: string) => {
      this.buffer += chunk;
      let nl;
      while ((nl = this.buffer.indexOf('\n')) >= 0) {
        const line = this.buffer.slice(0, nl);
        this.buffer = this.buffer.slice(nl + 1);
        if (line.startsWith('E2E ')) this.reports.push(JSON.parse(line.slice(4)));
      }
    });
    this.child.stderr!.setEncoding('utf8');
    this.child.stderr!.on('data', (c: string) => (this.stderr += c));
    this.child.stdin!.on('error', () => {});
    this.exited = new Promise((res) => this.child.on('exit', (code) => { this.exitCode = code; res(code); }));
  }

  get pid(): number {
    return this.child.pid!;
  }

  /** The page's first report once it is up. */
  ready(label = 'main'): Promise<Report> {
    return waitFor(() => this.reports.find((r) => r.ready === true && r.window === label), `the page of window ${label}`);
  }

  /** Sends a snippet (the body of an async function; `host` is the bridge) to the main page. */
  send(js: string): number {
    const id = this.nextId++;
    this.child.stdin!.write(JSON.stringify({ id, eval: js }) + '\n');
    return id;
  }

  /** Runs a snippet in the main page and resolves with its value; rejects with the page's error. */
  async eval<T = unknown>(js: string): Promise<T> {
    const id = this.send(js);
    const r = await waitFor(() => this.reports.find((x) => x.id === id), `the answer to snippet ${id}`);
    if (!r.ok) throw new Error(String(r.error));
    return r.value as T;
  }

  /** Top-level windows of this process that the window manager manages (normal or minimised). */
  windows(): string[] {
    const ids = run('xdotool', ['search', '--pid', String(this.pid)]).split('\n').filter(Boolean);
    return [...new Set(ids)].filter((w) => /window state: (Normal|Iconic)/.test(xprop(w, 'WM_STATE')));
  }

  stop() {
    if (this.exitCode === undefined) this.child.kill('SIGKILL');
  }
}

export function xprop(window: string, property: string): string {
  return run('xprop', ['-id', window, property]).trim();
}

export function netWmState(window: string): string[] {
  const v = xprop(window, '_NET_WM_STATE');
  const i = v.indexOf('=');
  return i < 0 ? [] : v.slice(i + 1).split(',').map((s) => s.trim()).filter(Boolean);
}

export function activeWindow(): string {
  const v = run('xprop', ['-root', '_NET_ACTIVE_WINDOW']);
  const m = /#\s*(0x[0-9a-f]+)/i.exec(v);
  return m ? String(parseInt(m[1], 16)) : '';
}

export function geometry(window: string): { x: number; y: number; width: number; height: number } {
  const out = run('xdotool', ['getwindowgeometry', '--shell', window]);
  const get = (k: string) => Number(new RegExp(`^${k}=(-?\\d+)`, 'm').exec(out)?.[1] ?? NaN);
  return { x: get('X'), y: get('Y'), width: get('WIDTH'), height: get('HEIGHT') };
}

/** The decorations field of _MOTIF_WM_HINTS (flags, functions, decorations, input mode, status). */
export function motifDecorations(window: string): number | undefined {
  const v = xprop(window, '_MOTIF_WM_HINTS');
  const i = v.indexOf('=');
  if (i < 0) return undefined;
  const fields = v.slice(i + 1).split(',').map((s) => Number(s.trim()));
  return (fields[0] & 2) ? fields[2] : undefined;
}

export function minSize(window: string): { width: number; height: number } | undefined {
  const m = /minimum size:\s*(\d+) by (\d+)/.exec(xprop(window, 'WM_NORMAL_HINTS'));
  return m ? { width: Number(m[1]), height: Number(m[2]) } : undefined;
}
