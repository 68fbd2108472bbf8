import type { WorkspaceStore } from '../WorkspaceStore';
import type { MenuCode, PanelChoice } from './panelSections';

/** What the window does for each Menu entry whose dialog exists; an entry without an action is not offered. */
export type MenuActions = Partial<Record<MenuCode, () => void>>;

/** Turns the panel's choice into its action: a kind becomes a widget of the selected workspace with its defaults. */
export function chooseFromPanel(store: Pick<WorkspaceStore, 'addSelectedWidget'>, actions: MenuActions, choice: PanelChoice | undefined): void {
  if (!choice) return;
  if ('kind' in choice) {
    const { key, defaultData, defaultSize } = choice.kind;
    store.addSelectedWidget(key, defaultData ? structuredClone(defaultData) : undefined, { ...defaultSize });
  } else {
    actions[choice.menu]?.();
  }
}
