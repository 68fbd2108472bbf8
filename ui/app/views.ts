import { brokerActivityView, topBrokersView } from '../analytics/broker/views';
import { topStocksView } from '../market/topstocks/views';
import { CashModalView } from '../portfolio/cash/open';
import { middayActivityView } from '../analytics/trend/views';
import { lazyView, type LazyView } from '../shell/lazy/lazyView';

/**
 * The dialogs and areas that the layout opens or shows, each loaded with its first use. A view not
 * built yet is absent, and the control that needs it is shown disabled (or, for a whole area such as
 * the status bar's contents, left out), never as something that seems to work.
 *
 * Properties the layout passes:
 * - `CompanyWindow`: {code?: string, orderType?: "BUY" | "SELL", tab?: string, onClose: () => void}, opened as a dialog;
 * - `CorporateActionDialog`: {}, the Add Widget menu's "Corp. Action";
 * - `SettingsDialog`: {}; `CashModal`: {tab: "withdraw" | "deposit"}; `AutomatedOrderModal`: {}, dialogs;
 * - `StatusBar`: no properties, drawn in the status-bar row;
 * - `WorkspaceControls`: {menuActions}, the top bar's workspace group (Save, the picker, Add Widget);
 * - `BrokerActivityModal`: {brokerCode?: string}; `TopBrokersDialog`: {}; `TopStocksDialog`: {}; `MiddayActivityDialog`: {}, dialogs.
 */
export interface LayoutViews {
  CompanyWindow?: LazyView;
  CorporateActionDialog?: LazyView;
  SettingsDialog?: LazyView;
  CashModal?: LazyView;
  AutomatedOrderModal?: LazyView;
  StatusBar?: LazyView;
  WorkspaceControls?: LazyView;
  BrokerActivityModal?: LazyView;
  TopBrokersDialog?: LazyView;
  TopStocksDialog?: LazyView;
  MiddayActivityDialog?: LazyView;
}

export const layoutViews: LayoutViews = {
  CompanyWindow: lazyView(() => import('../market/company/CompanyWindow.svelte')),
  SettingsDialog: lazyView(() => import('./settings/SettingsDialog.svelte')),
  StatusBar: lazyView(() => import('./layout/StatusBar.svelte')),
  CorporateActionDialog: lazyView(() => import('../analytics/corporate/CorporateActionDialog.svelte')),
  WorkspaceControls: lazyView(() => import('../workspace/WorkspaceControls.svelte')),
  BrokerActivityModal: brokerActivityView,
  TopBrokersDialog: topBrokersView,
  TopStocksDialog: topStocksView,
  MiddayActivityDialog: middayActivityView,
  AutomatedOrderModal: lazyView(() => import('../automation/AutomatedOrderModal.svelte')),
  CashModal: CashModalView,
};
