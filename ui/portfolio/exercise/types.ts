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

/** A new request on an offer. */
export interface ExerciseRequest {
  accNo: string;
  email: string;
  codeId: number;
  orderPrice: number;
  orderQty: number;
  orderTotal: number;
}

/** A change to the request already placed. */
export interface ExerciseAmendRequest {
  orderId: number;
  orderQty: number;
  orderTotal: number;
}
