/** The request already placed for an offer. */
export interface ExerciseOrder {
  id: number;
  orderQty: number;
  redeemPrice: number;
}

/** One exercise offer of a right's or warrant's code. */
export interface Exercise {
  id: number;
  code: string;
  /** Whole rupiah per unit. */
  redeemPrice: number;
  startDate: string;
  expireDate: string;
  company?: {
    code: string;
    name: string;
    logo: string;
    price?: { change?: number; changeP?: number; [field: string]: unknown };
  };
  order?: ExerciseOrder;
}
