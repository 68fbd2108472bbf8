import { drawableEntries, type CatalogueEntry, type WidgetGroup } from './widgetCatalogue';

/** A Menu entry's code: the dialog it opens. */
export type MenuCode = 'broker-activity' | 'top-brokers' | 'midday' | 'top-stocks' | 'agenda' | 'financial' | 'deposit';

export interface MenuEntry {
  code: MenuCode;
  label: string;
  icon: string;
}

export const MENU_ENTRIES: readonly MenuEntry[] = [
  { code: 'broker-activity', label: 'Broker Activity', icon: 'lucide:users' },
  { code: 'top-brokers', label: 'Top Brokers', icon: 'lucide:badge-check' },
  { code: 'midday', label: 'Midday Activity', icon: 'lucide:clock' },
  { code: 'top-stocks', label: 'Top Stocks', icon: 'lucide:flame' },
  { code: 'agenda', label: 'Corp. Action', icon: 'lucide:calendar-days' },
  { code: 'financial', label: 'Financials', icon: 'lucide:landmark' },
  { code: 'deposit', label: 'Deposit / Withdrawal', icon: 'lucide:wallet' },
];

/** What the panel reports when it goes: a kind to add, or a Menu entry to open. */
export type PanelChoice = { kind: CatalogueEntry } | { menu: MenuCode };

export type PanelItem = { id: string; label: string; icon: string; choice: PanelChoice };

export interface PanelSection {
  title: string;
  items: PanelItem[];
}

const capitalised = (group: WidgetGroup) => group.charAt(0).toUpperCase() + group.slice(1);

/**
 * The panel's sections: the Menu entries whose dialogs exist, then one section per group in order of first
 * appearance with its drawable kinds in catalogue order; with a search text, only the items whose section
 * title and label contain it, and no empty section.
 */
export function panelSections(search: string, menu: readonly MenuEntry[], kinds: readonly CatalogueEntry[] = drawableEntries()): PanelSection[] {
  const sections: PanelSection[] = [
    { title: 'Menu', items: menu.map((m) => ({ id: `menu:${m.code}`, label: m.label, icon: m.icon, choice: { menu: m.code } })) },
  ];
  for (const kind of kinds) {
    const title = `${capitalised(kind.group)} Widget`;
    let section = sections.find((s) => s.title === title);
    if (!section) sections.push((section = { title, items: [] }));
    section.items.push({ id: kind.key, label: kind.label, icon: kind.icon, choice: { kind } });
  }
  const text = search.toLowerCase();
  return sections
    .map((s) => (text ? { ...s, items: s.items.filter((i) => `${s.title} ${i.label}`.toLowerCase().includes(text)) } : s))
    .filter((s) => s.items.length > 0);
}
