import type { CashHistoryType, DepositMethod } from './types';

const num = (v: unknown): number => (typeof v === 'number' && Number.isFinite(v) ? v : 0);

/**
 * The RDN cash less the transfer fee, in whole rupiah (a withdrawal is asked in whole rupiah, so the cents
 * after a trade are not withdrawable); either missing counts as 0, so the figure may be negative.
 */
export function withdrawableCash(rdnCash: number | undefined, transferFee: number | undefined): number {
  return Math.floor(num(rdnCash) - num(transferFee)) || 0;
}

export const DECIMAL_AMOUNT = 'Enter the amount in whole rupiah, without decimals.';

/** The amount field's text read as rupiah: nothing while empty, an error for a fraction. */
export function readAmount(text: string | number | null | undefined): { amount?: number; error?: string } {
  const raw = text === null || text === undefined ? '' : String(text).trim();
  if (raw === '') return {};
  const amount = Number(raw);
  if (!Number.isFinite(amount)) return {};
  if (!Number.isInteger(amount)) return { error: DECIMAL_AMOUNT };
  return { amount };
}

/** Submit is offered only for a positive whole amount within the withdrawable cash, once the user is known. */
export function canSubmitWithdrawal(input: {
  hasUser: boolean;
  amount: string | number | null | undefined;
  withdrawable: number;
  sending: boolean;
}): boolean {
  if (!input.hasUser || input.sending) return false;
  const { amount, error } = readAmount(input.amount);
  return !error && amount !== undefined && amount > 0 && amount <= input.withdrawable;
}

/** What "Withdraw All" puts in the field: the whole rupiah at or below the withdrawable cash, or nothing at 0. */
export function withdrawAllValue(withdrawable: number): number | null {
  const whole = Math.floor(withdrawable) || 0;
  return whole === 0 ? null : whole;
}

/** Badge classes of a history status, compared without regard to case. */
export function statusBadgeClass(status: string | null | undefined): string {
  switch ((status ?? '').toLowerCase()) {
    case 'done':
    case 'delivered':
      return 'dai-badge-success';
    case 'proc':
      return 'dai-badge-warning';
    case 'hold':
    case 'fail':
      return 'dai-badge-error';
    default:
      return 'dai-badge-outline';
  }
}

export const HISTORY_TABS: { value: CashHistoryType; label: string }[] = [
  { value: '', label: 'All' },
  { value: 'deposit', label: 'Deposit' },
  { value: 'withdraw', label: 'Withdraw' },
];

/** The accordion's rule: clicking the open entry closes it, another opens that one alone. */
export function toggleOpen(open: number | undefined, clicked: number): number | undefined {
  return open === clicked ? undefined : clicked;
}

/** The deposit methods of a user detail, keeping only entries of the expected shape. */
export function depositMethodsOf(list: unknown): DepositMethod[] {
  if (!Array.isArray(list)) return [];
  const text = (v: unknown) => (typeof v === 'string' ? v : '');
  return list
    .filter((m): m is Record<string, unknown> => !!m && typeof m === 'object')
    .map((m) => ({
      title: text(m.title),
      logo: text(m.logo),
      free: m.free === true,
      items: (Array.isArray(m.items) ? m.items : [])
        .filter((i): i is Record<string, unknown> => !!i && typeof i === 'object')
        .map((i) => ({ title: text(i.title), steps: (Array.isArray(i.steps) ? i.steps : []).map(text) })),
    }));
}

export const WITHDRAWAL_NOTES = [
  'Penarikan dana ditujukan ke rekening bank milik Nasabah.',
  'Cash Withdrawal Instruction ini dapat diakses pada hari kerja pukul 08.30 - 15.30 WIB.',
  'Permohonan penarikan dana menggunakan LLG (Lalu Lintas Giro) dan RTGS (Real Time Gross Settlement) hanya dapat dilakukan pada hari kerja pukul 08.30 - 14.00 WIB.',
  'Nilai maksimum penarikan dana yang dapat diproses memperhitungkan kewajiban sampai T+2 setelah transaksi terakhir serta Open Buy (termasuk fee transaksi).',
  'Settlement untuk transaksi jual saham akan masuk ke rekening RDN Nasabah pada T+2 setelah pukul 13.00 WIB.',
  'Minimal penarikan dana adalah sebesar Rp10.000.',
  'Tidak ada biaya transfer jika bank pribadi Nasabah sama dengan Bank RDN.',
  'Apabila bank pribadi Nasabah berbeda dengan Bank RDN maka akan dikenakan biaya transfer antar bank yang besarnya mengikuti ketentuan masing-masing Bank RDN.',
  'Apabila rekening bank pribadi tidak sesuai, silakan menghubungi customer service untuk perubahan data.',
];
