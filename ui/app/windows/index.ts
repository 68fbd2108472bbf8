import { openLazyModal } from '../../shell/lazy';
import { modalStack, setAutomatedOrderOpener, setCashDialogOpener, setCompanyWindowOpener } from '../../shell/modal';
import { openCashModal } from '../../portfolio/cash/open';
import { askForPin } from '../../session/pin/tradeLoginPrompt';
import { sessionStore } from '../../session/sessionStore';
import { layoutViews } from '../views';
import { createStockWindowOpener, type OrderSide } from './openStockWindow';

export { createStockWindowOpener, isShowing, type OrderSide, type StockWindowDeps, type StockWindowOpener } from './openStockWindow';

/** The window's stock-window opener: the top bar's Buy and Sell, their keys and the symbol search. */
export const stockWindows = createStockWindowOpener({
  hasTradingSession: () => sessionStore.currentTrade() !== null,
  askForPin,
  openCompanyWindow: ({ onClose, ...props }) => {
    const CompanyWindow = layoutViews.CompanyWindow;
    if (!CompanyWindow) return false;
    const id = openLazyModal(CompanyWindow, { ...props, onClose });
    if (!modalStack.isOpen(id)) {
      onClose();
      return false;
    }
    modalStack.onRemoved(id, onClose);
    return true;
  },
});

export function openStockWindow(code?: string, side?: OrderSide): Promise<boolean> {
  return stockWindows.open(code, side);
}

// Views below the application open the stock window through the kit.
setCompanyWindowOpener(({ onClose, ...props }) => {
  const CompanyWindow = layoutViews.CompanyWindow;
  if (!CompanyWindow) return false;
  const id = openLazyModal(CompanyWindow, { ...props, onClose });
  if (!modalStack.isOpen(id)) {
    onClose?.();
    return false;
  }
  if (onClose) modalStack.onRemoved(id, onClose);
  return true;
});

// The position detail's "Set Take Profit/Stop Loss" opens the automated orders through the kit, after the trading sign-in.
setAutomatedOrderOpener(({ code, initTab }) => {
  const View = layoutViews.AutomatedOrderModal;
  if (!View) return;
  void sessionStore.tradeReady().then((ready) => {
    if (ready) openLazyModal(View, { code, initTab });
  });
});

setCashDialogOpener((tab) => void openCashModal(tab));
