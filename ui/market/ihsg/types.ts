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

export interface BoardFlow {
  buyVal: number;
  sellVal: number;
  buyVol: number;
  sellVol: number;
  buyFreq: number;
  sellFreq: number;
}

export interface ForeignDomesticActivity {
  foreignBuyVal: number;
  foreignSellVal: number;
  foreignBuyVol: number;
  foreignSellVol: number;
  foreignBuyFreq: number;
  foreignSellFreq: number;
  domesticBuyVal: number;
  domesticSellVal: number;
  domesticBuyVol: number;
  domesticSellVol: number;
  domesticBuyFreq: number;
  domesticSellFreq: number;
  foreignRg: BoardFlow;
  foreignNg: BoardFlow;
  foreignTn: BoardFlow;
  domesticRg: BoardFlow;
}

export interface Pivot {
  supports: unknown[];
  resistances: unknown[];
}
