import { describe, expect, it } from 'vitest';
import { Channel } from './channel';
import { TestBridge } from './testBridge';

describe('Channel', () => {
  it('delivers by index whatever the arrival order, and ends after everything before the end', () => {
    const bridge = new TestBridge();
    const heard: string[] = [];
    let ended = 0;
    const channel = new Channel<string>((m) => heard.push(m), bridge);
    channel.onend = () => (ended += 1);
    expect(JSON.stringify({ onEvent: channel })).toBe(`{"onEvent":"__CHANNEL__:${channel.id}"}`);

    bridge.call(channel.id, { index: 2, message: 'c' });
    bridge.call(channel.id, { index: 4, end: true });
    expect(heard).toEqual([]);
    bridge.call(channel.id, { index: 0, message: 'a' });
    expect(heard).toEqual(['a']);
    bridge.call(channel.id, { index: 0, message: 'again' });
    bridge.call(channel.id, { index: 1, message: 'b' });
    expect(heard).toEqual(['a', 'b', 'c']);
    expect(ended).toBe(0);
    bridge.call(channel.id, { index: 3, message: 'd' });
    expect(heard).toEqual(['a', 'b', 'c', 'd']);
    expect([ended, channel.ended, bridge.callbacks.has(channel.id)]).toEqual([1, true, false]);
  });

  it('needs a host', () => {
    TestBridge.uninstall();
    expect(() => new Channel()).toThrow('Host bridge unavailable');
  });
});
