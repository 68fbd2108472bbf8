import { onOwnerDestroy } from '../../shell/format/holder';
import { readonlyHolder, settable } from '../../shell/store/settable';
import { toastStore } from '../../shell/toast';
import { catalogService } from '../../stream/live/services';
import { toLivePrice } from '../../stream/live/types';
import { useLivePrice, type LivePriceView } from '../../stream/live/useLivePrice';

export const IHSG_PRICE_FAILED = 'The IHSG price could not be loaded.';

/**
 * The composite's price for a dialog or card: the REST record once, then the live price seeded with it.
 * Until the record arrives no live price is followed; a failure is kept (`failure`) until `retry` asks again.
 */
export function useIhsgPrice(options: { abortable: boolean }) {
  const live: LivePriceView = useLivePrice('');
  const ready = settable(false);
  const failure = settable('');
  let controller: AbortController | undefined;
  let attempt = 0;
  let alive = true;
  const load = () => {
    controller?.abort();
    controller = options.abortable ? new AbortController() : undefined;
    const signal = controller?.signal;
    const mine = ++attempt;
    failure.set('');
    void catalogService.getPrice('IHSG', signal).then((answer) => {
      if (!alive || signal?.aborted || mine !== attempt) return;
      const seed = answer.success ? toLivePrice(answer.data) : undefined;
      if (!seed) {
        if (answer.canceled) return;
        toastStore.error(answer.message ?? '');
        failure.set(IHSG_PRICE_FAILED);
        return;
      }
      live.setCode('IHSG', seed);
      ready.set(true);
    });
  };
  load();
  const destroy = () => {
    alive = false;
    controller?.abort();
    live.destroy();
  };
  onOwnerDestroy(destroy);
  return { price: live.data, ready: readonlyHolder(ready), failure: readonlyHolder(failure), retry: load, destroy };
}
