import { onOwnerDestroy } from '../../shell/format/holder';
import { WidgetWiring } from '../../shell/widget';
import type { WidgetHandlers } from '../canvasHandlers';
import { createLinkChannel, readChannel, type LinkMessage, type LinkReceiver } from '../linkChannel';
import type { WidgetData } from '../types';

export interface WireWidgetOptions {
  data: () => WidgetData | undefined;
  onDataChange: WidgetHandlers['onDataChange'];
  /** False: the group colour is the selector's own, neither subscribed nor saved. */
  linked?: boolean;
  /** What the widget takes from its channel; by default nothing (it only shows its channel). */
  receive?: LinkReceiver;
}

export type WiredWidget = WidgetWiring<string> & { send(message: LinkMessage): boolean | undefined };

/** An element's channel and reload button, wired on the window's link channels; made while the element is. */
export function wireWidget(options: WireWidgetOptions): WiredWidget {
  const handle = createLinkChannel();
  const receive = options.receive ?? (() => false);
  const wiring = new WidgetWiring<string>({
    initial: '',
    channel:
      options.linked === false
        ? undefined
        : {
            saved: () => options.data()?.channel,
            read: readChannel,
            follow: (channel) => handle.sub(channel, receive),
            save: (channel) => options.onDataChange((old) => ({ ...old, channel })),
          },
  });
  onOwnerDestroy(() => wiring.dispose());
  return Object.assign(wiring, { send: (message: LinkMessage) => handle.send(message) });
}
