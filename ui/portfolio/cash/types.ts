export type CashTab = 'deposit' | 'withdraw';

/** One way of paying into the RDN, with its steps as HTML fragments from the server. */
export interface DepositMethod {
  title: string;
  logo: string;
  free: boolean;
  items: { title: string; steps: string[] }[];
}

export interface CashHistoryItem {
  deposit: boolean;
  amount: number;
  note?: string;
  status: string;
  updatedAt: string;
}

/** The history's type filter: empty for everything. */
export type CashHistoryType = '' | 'deposit' | 'withdraw';
