import { onDestroy, untrack } from 'svelte';
import type { Company } from '../../stream/live/types';
import { usePosition, usePositions } from '../../trading/positions/hooks';
import { expiryBounds } from '../rules';
import { openConfirmation, today, type ConfirmRequest } from './formContext';

interface Amendable {
  id?: unknown;
  code?: string;
}

export interface FormHost<R> {
  company: () => Company | undefined;
  amend: () => R | undefined;
  clearAmend: () => void;
  onReset?: (ok: boolean) => void;
  onCloseDialog?: () => void;
}

export interface FormShape<S, R> {
  defaults: (price: number | undefined, expiry: string) => S;
  fromRecord: (record: R, expiry: string) => S;
  /** Runs after the fields were reset or loaded, for state the form keeps beside them. */
  afterReset?: () => void;
  afterLoad?: () => void;
}

/**
 * What every automated-order form shares: its fields, the record being amended, the held position of the
 * stock, and the flow from the action button through the confirmation back to empty fields. Created during
 * a component's set-up, since it arms effects.
 */
export class AmendableForm<S extends object, R extends Amendable> {
  readonly bounds = expiryBounds(today());
  readonly positionsLoading = usePositions().loading;
  readonly position = usePosition();
  s: S = $state() as S;
  loaded: S | undefined = $state();
  amendId = $state('');
  #confirmOpen = false;

  constructor(
    private readonly host: FormHost<R>,
    private readonly shape: FormShape<S, R>,
  ) {
    this.s = shape.defaults(untrack(() => host.company()?.price?.current), this.bounds.initial);
    onDestroy(() => this.position.destroy());

    // Another stock resets the form, unless the record being amended is of that stock; a record is loaded at once.
    let lastCode: string | undefined = untrack(() => host.company()?.code);
    $effect(() => {
      const code = host.company()?.code;
      const record = host.amend();
      untrack(() => {
        this.position.code.set(code || record?.code || '');
        if (code !== lastCode) {
          lastCode = code;
          if (record && record.code === code) this.load(record);
          else this.reset();
        } else if (record && String(record.id) !== this.amendId) {
          this.load(record);
        } else if (!record && this.amendId) {
          this.reset();
        }
      });
    });
  }

  reset(): void {
    this.s = this.shape.defaults(this.host.company()?.price?.current, this.bounds.initial);
    this.loaded = undefined;
    this.amendId = '';
    this.shape.afterReset?.();
  }

  load(record: R): void {
    this.s = this.shape.fromRecord(record, this.bounds.initial);
    this.loaded = { ...this.s };
    this.amendId = String(record.id ?? '');
    this.shape.afterLoad?.();
  }

  /** Opens the confirmation once at a time; a confirmed order empties the form. */
  confirm(request: Omit<ConfirmRequest, 'typeConfirm' | 'idOrder' | 'company'>): void {
    const company = this.host.company();
    if (!company || this.#confirmOpen) return;
    this.#confirmOpen = true;
    openConfirmation({ ...request, company, typeConfirm: this.loaded ? 'amend' : 'submit', idOrder: this.amendId }, (ok) => {
      this.#confirmOpen = false;
      if (!ok) return;
      this.host.clearAmend();
      this.reset();
      this.host.onReset?.(true);
    });
  }

  cancel(): void {
    if (this.loaded || this.host.company()) {
      this.host.clearAmend();
      this.reset();
      this.host.onReset?.(false);
    } else {
      this.host.onCloseDialog?.();
    }
  }
}
