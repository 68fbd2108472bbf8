import { writable, type Readable } from 'svelte/store';
import { toastStore } from '../../shell/toast/toastStore';
import { useCompany, type CompanySource, type CompanyView } from '../../stream/live/useCompany';
import { useLivePrice, type LivePriceDeps, type LivePriceView } from '../../stream/live/useLivePrice';
import { toLivePrice, type Company } from '../../stream/live/types';

export type HeaderTag = 'sm' | 'lg';

export interface StockHeaderOptions {
  /** Called whenever a company record has been taken on. */
  onShareChange?: (code: string, company: Company) => void;
  /** Shows a loading failure (default: an error toast). */
  onError?: (message: string) => void;
  company?: CompanySource;
  livePrice?: LivePriceDeps;
}

export interface StockHeaderController {
  readonly loader: CompanyView;
  readonly live: LivePriceView;
  readonly editing: Readable<boolean>;
  /** The code field's text; the code button shows it too. */
  readonly text: Readable<string>;
  readonly errMessage: Readable<string>;
  lastGoodCode(): string;
  setInitShare(initShare: string | undefined): void;
  setInitCompany(company: Company): void;
  setIsTn(isTn: boolean): void;
  setText(text: string): void;
  /** Opens the code field with the last good code. */
  startEditing(): void;
  /** Closes the field and restores the last good code, loading nothing. */
  cancelEditing(): void;
  /** Enter in the field, or a choice in the dropdown. */
  submit(text?: string): void;
  /** The dropdown's answer: a company, or nothing when it closed without a choice. */
  chosen(company: { code?: unknown } | undefined): void;
  destroy(): void;
}

/** The price block's least width in the large header, so it does not jump as digits come and go. */
export function priceBlockMinWidth(price: number | null | undefined): number {
  const p = Number(price) || 0;
  if (p < 1000) return 95;
  if (p < 100000) return 105;
  return 110;
}

/** The sign before the percentage: "+" up, "-" down, nothing when unchanged. */
export function changeSign(change: number | null | undefined): '+' | '-' | '' {
  const c = Number(change) || 0;
  return c > 0 ? '+' : c < 0 ? '-' : '';
}

export const isCompactSize = (size: string | undefined): boolean => size === 'xs' || size === 'sm';

/**
 * The company header's rules: which code is loaded, what the code field holds, which company stays shown
 * when a code cannot be loaded, and when the owner is told about a company.
 */
export function createStockHeader(options: StockHeaderOptions = {}): StockHeaderController {
  const loader = useCompany('', options.company);
  const live = useLivePrice('', options.livePrice);
  const editing = writable(false);
  const text = writable('');
  const errMessage = writable('');
  const onError = options.onError ?? ((message: string) => toastStore.error(message));
  let currentText = '';
  let lastGood = '';
  let isTn = false;

  const setText = (next: string) => {
    currentText = next;
    text.set(next);
  };

  const takeOn = (company: Company) => {
    const code = typeof company.code === 'string' ? company.code : '';
    live.setCode(code, toLivePrice(company.price), isTn);
    options.onShareChange?.(code, company);
    lastGood = code;
  };

  const stopData = loader.data.subscribe((company) => {
    if (company) takeOn(company);
  });
  const stopMessage = loader.message.subscribe((message) => {
    if (!message) return;
    errMessage.set(message);
    setText(lastGood);
    onError(message);
  });

  const submit = (value: string = currentText) => {
    editing.set(false);
    const typed = value.trim();
    if (!typed) {
      setText(loader.data.value?.code ?? lastGood);
      return;
    }
    const code = typed.toUpperCase();
    setText(code);
    if (code !== lastGood) loader.code.set(code);
  };

  return {
    loader,
    live,
    editing: { subscribe: editing.subscribe },
    text: { subscribe: text.subscribe },
    errMessage: { subscribe: errMessage.subscribe },
    lastGoodCode: () => lastGood,

    setInitShare(initShare) {
      setText(initShare ?? '');
      if (loader.code.value === initShare) return;
      lastGood = '';
      loader.code.set(currentText);
      editing.set(currentText === '');
    },

    setInitCompany(company) {
      loader.setData(company);
      editing.set(false);
    },

    setIsTn(next) {
      if (next === isTn) return;
      isTn = next;
      const company = loader.data.value;
      if (company) takeOn(company);
    },

    setText,

    startEditing() {
      setText(lastGood);
      editing.set(true);
    },

    cancelEditing() {
      editing.set(false);
      setText(lastGood);
    },

    submit,

    chosen(company) {
      const code = company && typeof company.code === 'string' ? company.code : '';
      setText(code);
      submit(code);
    },

    destroy() {
      stopData();
      stopMessage();
      loader.destroy();
      live.destroy();
    },
  };
}
