import type { HostBridge } from './bridge';

/** A page-side stand-in for the host's injected bridge: records calls and lets a test answer or call back. */
export class TestBridge implements HostBridge {
  windowLabel = 'main';
  webviewLabel = 'main';
  calls: Array<{ cmd: string; args: unknown }> = [];
  callbacks = new Map<number, (payload: unknown) => void>();
  answers = new Map<string, (args: any) => unknown>();
  #nextId = 1;

  invoke = (cmd: string, args: unknown = {}) => {
    this.calls.push({ cmd, args: JSON.parse(JSON.stringify(args)) });
    const answer = this.answers.get(cmd);
    if (!answer) return Promise.reject(`Command ${cmd} not allowed by ACL`);
    try {
      return Promise.resolve(answer(args));
    } catch (err) {
      return Promise.reject(err);
    }
  };
  transformCallback = (fn: (payload: any) => void) => {
    const id = this.#nextId++;
    this.callbacks.set(id, fn);
    return id;
  };
  unregisterCallback = (id: number) => {
    this.callbacks.delete(id);
  };
  call(id: number, payload: unknown) {
    this.callbacks.get(id)?.(payload);
  }

  install() {
    window.__VANTREL_IN_HOST__ = true;
    window.__VANTREL_HOST__ = this;
    return this;
  }

  static uninstall() {
    delete window.__VANTREL_IN_HOST__;
    delete window.__VANTREL_HOST__;
  }
}
