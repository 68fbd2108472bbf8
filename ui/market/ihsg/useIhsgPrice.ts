import { onOwnerDestroy } from '../../shell/format/holder';
import { readonlyHolder, settable } from '../../shell/store/settable';
import { toastStore } from '../../shell/toast';
import { catalogService } from '../../stream/live/services';
import { toLivePrice } from '../../stream/live/types';
import { useLivePrice, type LivePriceView } from '../../stream/live/useLivePrice';

/**
 * The composite's price for a dialog or card: the REST record once, then the live price seeded with it.
 * Until the record arrives (or when it fails) no live price is followed.
 */
export function useIhsgPrice(options: { abortable: boolean }) {
  const live: LivePriceView = useLivePrice('');
  const ready = settable(false);
  const controller = options.abortable ? new AbortController() : undefined;
  let alive = true;
  void catalogService.getPrice('IHSG', controller?.signal).then((answer) => {
    if (!alive || controller?.signal.aborted) return;
    const seed = answer.success ? toLivePrice(answer.data) : undefined;
    if (!seed) {
      if (!answer.canceled) toastStore.error(answer.message ?? '');
      return;
    }
    live.setCode('IHSG', seed);
    ready.set(true);
  });
  const destroy = () => {
    alive = false;
    controller?.abort();
    live.destroy();
  };
  onOwnerDestroy(destroy);
  return { price: live.data, ready: readonlyHolder(ready), destroy };
}
