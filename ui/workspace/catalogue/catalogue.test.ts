import { describe, expect, it } from 'vitest';
import { widgetKinds } from '../widgetKinds';
import { MENU_ENTRIES, panelSections } from './panelSections';
import { catalogueEntry, drawableEntries, widgetCatalogue } from './widgetCatalogue';

describe('widget catalogue', () => {
  it('holds the 25 kinds in their order with labels, groups, defaults and sizes', () => {
    const rows = widgetCatalogue.map((e) => [e.key, e.label, e.group, e.defaultData ?? null, `${e.defaultSize.w}x${e.defaultSize.h}`, `${e.minSize.w}x${e.minSize.h}`]);
    expect(rows).toEqual([
      ['order_book', 'Order Book', 'market', { share: 'ANTM' }, '325x396', '280x350'],
      ['order_book_trade_book', 'Order Book & Trade Book', 'market', { share: 'ANTM' }, '325x530', '280x350'],
      ['fast_order', 'Fast Order', 'trade', { share: 'ANTM' }, '621x616', '590x450'],
      ['order', 'Order Buy/Sell', 'trade', { share: 'ANTM' }, '325x630', '325x440'],
      ['running_trade', 'Running Trade', 'market', null, '325x396', '300x200'],
      ['portfolio', 'Portfolio', 'trade', { tab: 0 }, '590x300', '480x250'],
      ['order_list', 'Order List', 'trade', { tab: 1 }, '590x300', '480x250'],
      ['order_activity', 'Order Activity', 'trade', {}, '590x400', '480x400'],
      ['history', 'History', 'trade', { tab: 3 }, '590x300', '480x250'],
      ['trade_book', 'Trade Book', 'market', { share: 'ANTM', tab: 'chart' }, '325x396', '318x200'],
      ['trading_view', 'Chart / TV', 'market', { share: 'ANTM', tab: 'tv' }, '900x600', '318x180'],
      ['chart', 'Simple Chart', 'market', { share: 'ANTM' }, '325x396', '318x180'],
      ['mover', 'Movers', 'market', { tab: 'top-gainers' }, '325x396', '300x320'],
      ['favorite', 'Watchlist', 'market', null, '325x396', '320x320'],
      ['broker_summary', 'Broker Summary', 'market', { share: 'ANTM' }, '390x396', '325x396'],
      ['domestic', 'Sectors', 'market', { tab: 'sector' }, '325x396', '320x320'],
      ['domestic_index', 'Index', 'market', { tab: 'index' }, '325x396', '320x320'],
      ['domestic_board', 'Special Boards', 'market', { tab: 'board' }, '325x396', '320x320'],
      ['ihsg', 'IHSG', 'market', {}, '500x514', '325x250'],
      ['global', 'Global Market', 'market', { tab: 'index' }, '325x396', '320x320'],
      ['trading_idea', 'Daily Trading Ideas', 'insights', null, '325x630', '315x320'],
      ['feed', 'News', 'insights', null, '500x594', '500x200'],
      ['research', 'Research', 'insights', null, '325x630', '500x200'],
      ['education', 'Educational', 'insights', null, '325x630', '500x200'],
      ['trend_meter', 'Trend Meter', 'insights', null, '325x630', '315x320'],
    ]);
    for (const e of widgetCatalogue) {
      expect(e.minSize.w, e.key).toBeGreaterThanOrEqual(230);
      expect(e.minSize.h, e.key).toBeGreaterThanOrEqual(180);
      expect(e.icon, e.key).toMatch(/^lucide:/);
    }
  });

  it('draws exactly the kinds whose elements exist, sharing one element across a family', () => {
    expect([...widgetKinds.keys()]).toEqual(drawableEntries().map((e) => e.key));
    expect([...widgetKinds.keys()]).toEqual(['order_book', 'order_book_trade_book', 'fast_order', 'order', 'running_trade', 'portfolio', 'order_list', 'order_activity', 'history', 'trade_book', 'trading_view', 'chart', 'mover', 'favorite', 'broker_summary', 'domestic', 'domestic_index', 'domestic_board', 'ihsg', 'global', 'trading_idea', 'feed', 'research', 'education', 'trend_meter']);
    expect(catalogueEntry('portfolio')!.element).toBe(catalogueEntry('order_list')!.element);
    expect(catalogueEntry('portfolio')!.element).toBe(catalogueEntry('history')!.element);
    expect(catalogueEntry('chart')!.element).toBe(catalogueEntry('trading_view')!.element);
    expect(catalogueEntry('domestic')!.element).toBe(catalogueEntry('domestic_board')!.element);
    // A default shared by several kinds is never the same object, so one widget's change cannot reach another's.
    expect(catalogueEntry('order_book')!.defaultData).toEqual(catalogueEntry('order')!.defaultData);
    expect(catalogueEntry('order_book')!.defaultData).not.toBe(catalogueEntry('order')!.defaultData);
  });

  it('the panel offers only kinds with an element, in groups of first appearance, and the Menu entries given', () => {
    const sections = panelSections('', MENU_ENTRIES.slice(6));
    expect(sections.map((s) => [s.title, s.items.map((i) => i.label)])).toEqual([
      ['Menu', ['Deposit / Withdrawal']],
      ['Market Widget', ['Order Book', 'Order Book & Trade Book', 'Running Trade', 'Trade Book', 'Chart / TV', 'Simple Chart', 'Movers', 'Watchlist', 'Broker Summary', 'Sectors', 'Index', 'Special Boards', 'IHSG', 'Global Market']],
      ['Trade Widget', ['Fast Order', 'Order Buy/Sell', 'Portfolio', 'Order List', 'Order Activity', 'History']],
      ['Insights Widget', ['Daily Trading Ideas', 'News', 'Research', 'Educational', 'Trend Meter']],
    ]);
    for (const item of sections.flatMap((s) => s.items)) {
      if ('kind' in item.choice) expect(widgetKinds.has(item.choice.kind.key), item.id).toBe(true);
    }
    expect(panelSections('', []).map((s) => s.title)).toEqual(['Market Widget', 'Trade Widget', 'Insights Widget']);
  });

  it.each([
    { search: 'trade', sections: [['Market Widget', ['Order Book & Trade Book', 'Running Trade', 'Trade Book']], ['Trade Widget', ['Fast Order', 'Order Buy/Sell', 'Portfolio', 'Order List', 'Order Activity', 'History']]] },
    { search: 'ORDER BOOK', sections: [['Market Widget', ['Order Book', 'Order Book & Trade Book']]] },
    { search: 'trade book', sections: [['Market Widget', ['Order Book & Trade Book', 'Trade Book']]] },
    { search: 'menu', sections: [['Menu', ['Top Stocks', 'Deposit / Withdrawal']]] },
    { search: 'nothing like it', sections: [] },
  ])('the search "$search" keeps items whose section title and label hold it', ({ search, sections }) => {
    const shown = panelSections(search, [MENU_ENTRIES[3]!, MENU_ENTRIES[6]!]);
    expect(shown.map((s) => [s.title, s.items.map((i) => i.label)])).toEqual(sections);
  });

  it('with every kind drawn, the search "trade" keeps the trade section whole and the other labels that hold it', () => {
    const all = widgetCatalogue.map((e) => ({ ...e }));
    const shown = panelSections('trade', [], all);
    expect(shown.map((s) => [s.title, s.items.length])).toEqual([
      ['Market Widget', 3],
      ['Trade Widget', widgetCatalogue.filter((e) => e.group === 'trade').length],
    ]);
    expect(shown[0]!.items.map((i) => i.label)).toEqual(['Order Book & Trade Book', 'Running Trade', 'Trade Book']);
  });
});
