export { default as StockHeader } from './StockHeader.svelte';
export { default as MiniCandle } from './MiniCandle.svelte';
export { flashTick, flash, FLASH_UP_CLASS, FLASH_DOWN_CLASS, type FlashTickParams } from './flashTick';
export { candleGeometry, FLAT_BODY_PX, type CandleGeometry, type CandlePrice } from './candle';
export { createStockHeader, priceBlockMinWidth, changeSign, isCompactSize, type HeaderTag, type StockHeaderController } from './stockHeader';
