// Sizes and breakpoints of the window chrome, in CSS pixels.

export const TITLE_BAR_HEIGHT = 36;
export const TITLE_BUTTON_WIDTH = 54;
export const STATUS_BAR_HEIGHT = 25;
/** From this width on: the tall top bar, larger buttons and text, the user's short name. */
export const WIDE_BREAKPOINT = 1120;
/** At or below this width the idle symbol-search field has no width. */
export const SEARCH_BREAKPOINT = 1300;
/** At or below this width the Add Widget label wraps into two lines. */
export const ADD_WIDGET_WRAP_BREAKPOINT = 1150;
/** What the host's page area keeps free besides the top and status bars. */
export const HOST_PAGE_RESERVE = 40;

export const isWide = (width: number): boolean => width >= WIDE_BREAKPOINT;

export const topBarHeight = (width: number): number => (isWide(width) ? 52 : 32);

/** The logo box at the left of the top bar, and the expanded side bar's width. */
export const logoBoxWidth = (width: number): number => Math.round(topBarHeight(width) * 1.4 * 10) / 10;

export const searchFieldCollapsed = (width: number): boolean => width <= SEARCH_BREAKPOINT;

/** The Buy button (and its F2) goes while the search is open on a narrow window; Sell stays. */
export const buyHiddenBySearch = (width: number, searchOpen: boolean): boolean => searchOpen && searchFieldCollapsed(width);

export const addWidgetWraps = (width: number): boolean => width <= ADD_WIDGET_WRAP_BREAKPOINT;

/** The highest the page area may be; in a browser tab it is 40 px taller than in the host. */
export function pageAreaMaxHeight(windowHeight: number, windowWidth: number, inHost: boolean): number {
  return windowHeight - topBarHeight(windowWidth) - STATUS_BAR_HEIGHT - (inHost ? HOST_PAGE_RESERVE : 0);
}
