export interface MarketSummary {
  totalValue: number;
  totalLot: number;
  totalFreq: number;
  rgValue: number;
  rgLot: number;
  rgFreq: number;
  ngValue: number;
  ngLot: number;
  ngFreq: number;
  tnValue: number;
  tnLot: number;
  tnFreq: number;
  gainCount: number;
  lossCount: number;
  unchangedCount: number;
}

export type { BoardFlow, ForeignDomesticActivity } from '../../analytics/broker/types';
