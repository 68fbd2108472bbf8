import type { Company } from '../../stream/live/types';

/** One stock holding; shares, not lots. */
export interface Position {
  code: string;
  /** Shares that may be sold now. */
  available: number;
  /** Shares held. */
  total: number;
  /** Average buying price per share. */
  avgPrice: number;
  /** Last price. */
  price: number;
  /** From the REST row; a frame entry gets the one the last snapshot gave for its code. */
  company?: Company;
}
