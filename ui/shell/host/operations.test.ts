import { afterEach, describe, expect, it } from 'vitest';
import { inHost, invokeHost, osFacts } from './bridge';
import { currentMonitor, listenWindowMoved, setWebviewZoom } from './operations';
import { TestBridge } from './testBridge';

afterEach(() => {
  TestBridge.uninstall();
  delete window.__VANTREL_OS__;
});

describe('host bridge', () => {
  it('is absent in a plain browser', async () => {
    expect(inHost()).toBe(false);
    expect(osFacts()).toBeUndefined();
    await expect(invokeHost('plugin:window|close')).rejects.toBe('Host bridge unavailable');
  });

  it('passes a refusal on with the host text', async () => {
    new TestBridge().install();
    expect(inHost()).toBe(true);
    await expect(invokeHost('plugin:fs|read_file', { path: '/etc/passwd' })).rejects.toBe('Command plugin:fs|read_file not allowed by ACL');
  });

  it('follows window moves through a registered handler and stops with unlisten', async () => {
    const bridge = new TestBridge().install();
    bridge.windowLabel = 'main-17';
    bridge.answers.set('plugin:event|listen', () => 42);
    bridge.answers.set('plugin:event|unlisten', () => null);
    const moves: Array<{ x: number; y: number }> = [];
    const stop = await listenWindowMoved((p) => moves.push(p));
    const listen = bridge.calls[0];
    expect(listen.cmd).toBe('plugin:event|listen');
    const args = listen.args as { event: string; target: { label: string }; handler: number };
    expect(args.event).toBe('host://move');
    expect(args.target.label).toBe('main-17');
    bridge.call(args.handler, { event: 'host://move', id: 42, payload: { x: 10, y: 20 } });
    expect(moves).toEqual([{ x: 10, y: 20 }]);
    stop();
    stop();
    expect(bridge.calls.filter((c) => c.cmd === 'plugin:event|unlisten')).toEqual([
      { cmd: 'plugin:event|unlisten', args: { event: 'host://move', eventId: 42 } },
    ]);
    expect(bridge.callbacks.size).toBe(0);
  });

  it('releases the handler when listening is refused', async () => {
    const bridge = new TestBridge().install();
    await expect(listenWindowMoved(() => {})).rejects.toMatch(/not allowed/);
    expect(bridge.callbacks.size).toBe(0);
  });

  it('asks for the monitor and sets the zoom of this web view', async () => {
    const bridge = new TestBridge().install();
    bridge.webviewLabel = 'wv';
    bridge.answers.set('plugin:window|current_monitor', () => null);
    bridge.answers.set('plugin:webview|set_webview_zoom', () => null);
    expect(await currentMonitor()).toBeNull();
    await setWebviewZoom(0.75);
    expect(bridge.calls.at(-1)).toEqual({ cmd: 'plugin:webview|set_webview_zoom', args: { label: 'wv', value: 0.75 } });
  });
});
