// Starts the sandbox broker for a test file and drives its control surface.
//   const sim = await startSim();   // in beforeAll
//   await sim.control('/force', { path: '/identity/login', status: 401 });
//   await sim.stop();               // in afterAll
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';

export interface RunningSim {
  /** "http://127.0.0.1:<port>" */
  baseUrl: string;
  /** The REST base: baseUrl + "/api". */
  apiUrl: string;
  /** POST (or GET without a body) to "/__sim" + path; rejects unless the answer is 2xx. */
  control(path: string, body?: unknown): Promise<unknown>;
  reset(): Promise<void>;
  stop(): Promise<void>;
}

export function simBinary(): string {
  return process.env.VANTREL_SIM_BIN ?? join(process.cwd(), 'build', 'sim', 'vantrel-sim');
}

export async function startSim(extraArgs: string[] = []): Promise<RunningSim> {
  const bin = simBinary();
  if (!existsSync(bin)) {
    throw new Error(`The sandbox broker is missing at ${bin}: build it with "cmake --build build" (or set VANTREL_SIM_BIN).`);
  }
  // A fixed moment of a closed market, so that no test follows the hour it happens to run at.
  const pinned = [
    ...(extraArgs.includes('--start-time') ? [] : ['--start-time', '2026-12-16T19:30:00+07:00']),
    ...(extraArgs.includes('--market-status') ? [] : ['--market-status', '0']),
  ];
  const child: ChildProcess = spawn(bin, ['--port', '0', '--quiet', ...pinned, ...extraArgs], { stdio: ['ignore', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr?.on('data', (d: Buffer) => (stderr += d.toString()));

  const baseUrl = await new Promise<string>((resolve, reject) => {
    let out = '';
    const onData = (d: Buffer) => {
      out += d.toString();
      const m = /listening on (\S+)/.exec(out);
      if (m) {
        child.stdout?.off('data', onData);
        resolve(m[1]);
      }
    };
    child.stdout?.on('data', onData);
    child.once('error', reject);
    child.once('exit', (code) => reject(new Error(`vantrel-sim exited (${code}) before listening: ${stderr.trim()}`)));
  });

  const control = async (path: string, body?: unknown) => {
    const res = await fetch(`${baseUrl}/__sim${path}`, {
      method: body === undefined ? 'GET' : 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const answer = await res.json();
    if (!res.ok) throw new Error(`sim control ${path} answered ${res.status}: ${JSON.stringify(answer)}`);
    return answer;
  };

  return {
    baseUrl,
    apiUrl: `${baseUrl}/api`,
    control,
    async reset() {
      await control('/reset', {});
    },
    stop() {
      return new Promise<void>((resolve) => {
        if (child.exitCode !== null) return resolve();
        child.once('exit', () => resolve());
        child.kill('SIGTERM');
      });
    },
  };
}

/** Demo users of the sandbox broker (printed by `vantrel-sim --print-demo-users`). */
export const DEMO_USER = { username: 'budi', password: 'Budi@2025', pin: '123456' };
