// The icons of the overlays, the error view and the sign-in page, drawn at once. The others come in two
// fetched groups: the few the main window's first screen draws (`iconMainTable`), then all the rest
// (`iconRegistry`), each loaded with the first icon that needs it.
import { CORE_ICONS, type IconNode } from './iconCoreTable';

export type { IconNode };

const own = (table: Readonly<Record<string, IconNode>>, key: string): IconNode | undefined =>
  Object.prototype.hasOwnProperty.call(table, key) ? table[key] : undefined;

export const coreIcon = (key: string | null | undefined): IconNode | undefined => (key ? own(CORE_ICONS, key) : undefined);

type Table = Readonly<Record<string, IconNode>>;

/** One fetched group; a failed fetch is asked again by the next icon that needs it. */
function group(load: () => Promise<Table>): () => Promise<Table> {
  let pending: Promise<Table> | null = null;
  return () =>
    (pending ??= load().catch((error: unknown) => {
      pending = null;
      throw error;
    }));
}

const mainGroup = group(() => import('./iconMainTable').then((m) => m.MAIN_ICONS));
const restGroup = group(() => import('./iconRegistry').then((m) => m.ICON_REGISTRY));

/** The drawing of `key` from the fetched groups; undefined for a key no table has. */
export async function loadIcon(key: string): Promise<IconNode | undefined> {
  return own(await mainGroup(), key) ?? own(await restGroup(), key);
}
