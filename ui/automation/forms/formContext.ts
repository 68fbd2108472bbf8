import { openModal } from '../../shell/modal/modalStack';
import type { Company } from '../../stream/live/types';
import AutomationConfirmDialog from '../AutomationConfirmDialog.svelte';
import type { ConfirmType } from '../rules';
import type { AutomationKind } from '../types';

export interface ConfirmRequest {
  orderType: AutomationKind;
  typeConfirm: ConfirmType;
  idOrder: string;
  company: Company;
  qty: number;
  mode: string;
  expiry: string;
  price: number;
  customPrice?: number;
  stopPercent?: number;
  calPercent?: number;
  trxType?: string;
  triggerCondition?: string;
  priceEnd?: number;
  priceStart?: number;
  estimateValue: number;
}

/** Opens the confirmation with the company's last price and move. */
export function openConfirmation(request: ConfirmRequest, onClose: (ok: boolean) => void): void {
  const p = request.company.price;
  openModal(AutomationConfirmDialog, {
    ...request,
    lastPrice: p?.current,
    change: p?.change,
    changePercent: p?.changeP,
    onClose,
  });
}

/** The seconds-free local today, when the form is created. */
export const today = (): Date => new Date();
