import { onOwnerDestroy } from '../shell/format/holder';

/** What widgets on one channel pass each other: a chosen company, or a price clicked in an order book. */
export type LinkMessage = { company: { code: string; name?: string; logo?: string; [key: string]: unknown } } | { price: number };
/** A receiver answers true when it took the message. */
export type LinkReceiver = (message: LinkMessage) => boolean | void;

export const LINK_CHANNELS = ['1', '2', '3', '4', '5', '6', '7', '8', '9'] as const;

/** A saved channel: "1" to "9", anything else no channel. */
export function readChannel(value: unknown): string {
  return typeof value === 'string' && (LINK_CHANNELS as readonly string[]).includes(value) ? value : '';
}

/** The window's channels: each name with its receivers in registration order. */
export class LinkRegistry {
  readonly #channels = new Map<string, LinkReceiver[]>();

  add(channel: string, receive: LinkReceiver): void {
    const list = this.#channels.get(channel);
    if (list) list.push(receive);
    else this.#channels.set(channel, [receive]);
  }

  remove(channel: string, receive: LinkReceiver): void {
    const list = this.#channels.get(channel);
    if (!list) return;
    const at = list.indexOf(receive);
    if (at >= 0) list.splice(at, 1);
    if (list.length === 0) this.#channels.delete(channel);
  }

  receivers(channel: string): readonly LinkReceiver[] {
    return this.#channels.get(channel) ?? [];
  }
}

export const linkRegistry = new LinkRegistry();

export interface LinkHandle {
  /** Replaces the registration; an empty channel or no receiver means not linked. */
  sub(channel: string | undefined, receive: LinkReceiver | undefined): void;
  /** Calls every other receiver on the handle's channel, synchronously; true when one of them took it. */
  send(message: LinkMessage): boolean | undefined;
  dispose(): void;
}

/** A view's place on a channel, removed when the view that made it goes. */
export function createLinkChannel(channel?: string, receive?: LinkReceiver, registry: LinkRegistry = linkRegistry): LinkHandle {
  let current: { channel: string; receive: LinkReceiver | undefined } = { channel: '', receive: undefined };
  const unregister = () => {
    if (current.channel && current.receive) registry.remove(current.channel, current.receive);
  };
  const handle: LinkHandle = {
    sub(nextChannel, nextReceive) {
      unregister();
      current = { channel: nextChannel ?? '', receive: nextReceive };
      if (current.channel && current.receive) registry.add(current.channel, current.receive);
    },
    send(message) {
      if (!current.channel) return undefined;
      let taken = false;
      // A copy: a receiver may change the registrations while it runs.
      for (const receiver of [...registry.receivers(current.channel)]) {
        if (receiver === current.receive) continue;
        if (receiver(message) === true) taken = true;
      }
      return taken;
    },
    dispose() {
      unregister();
      current = { channel: '', receive: undefined };
    },
  };
  handle.sub(channel, receive);
  onOwnerDestroy(() => handle.dispose());
  return handle;
}
