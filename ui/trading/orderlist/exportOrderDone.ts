import type { ApiDownloadFailure } from '../../session/api/apiRequest';
import { sessionStore } from '../../session/sessionStore';
import { setBusy } from '../../shell/busy/busy';
import { toastStore } from '../../shell/toast/toastStore';
import { orderService } from '../orders/orderService';

export interface ExportOrderDoneDeps {
  tradeReady?: () => Promise<boolean>;
  download?: () => Promise<void | ApiDownloadFailure>;
  busy?: (on: boolean) => void;
  showError?: (message: string) => void;
}

/**
 * Saves today's done orders as a file: asks for the trading PIN when needed (a dismissed PIN dialog does
 * nothing), under the busy overlay, with the failure's message in an error toast. Resolves whether a file
 * was handed over.
 */
export async function exportOrderDoneFile(deps: ExportOrderDoneDeps = {}): Promise<boolean> {
  const ready = await (deps.tradeReady ?? (() => sessionStore.tradeReady()))();
  if (!ready) return false;
  const busy = deps.busy ?? setBusy;
  busy(true);
  let failure: void | ApiDownloadFailure;
  try {
    failure = await (deps.download ?? (() => orderService.exportOrderDone()))();
  } catch {
    failure = { code: 501, message: 'REQUEST_FAILED' };
  } finally {
    busy(false);
  }
  if (!failure) return true;
  if (!failure.canceled) (deps.showError ?? ((m: string) => toastStore.error(m)))(String(failure.message || 'REQUEST_FAILED'));
  return false;
}
