/** A widget's own settings; each kind reads and writes only its own keys. */
export interface WidgetData {
  channel?: string;
  share?: string;
  tab?: number | string;
  orderTab?: 'list' | 'done';
  status?: string;
  board?: string;
  companies?: { code: string; logo?: string; name?: string }[];
  favId?: string;
  [key: string]: unknown;
}

/** One widget of a workspace, placed in the canvas's own coordinates. */
export interface WidgetInstance {
  id: string;
  /** The widget kind's key; an unknown kind is kept and saved but not drawn. */
  name: string;
  x: number;
  y: number;
  w: number;
  h: number;
  z: number;
  data?: WidgetData;
  isNew?: boolean;
}

/** A record of the list the server keeps, with the two client-only flags. */
export interface Workspace {
  id: string;
  name: string;
  widgets: WidgetInstance[];
  isTemplate?: boolean;
  description?: string;
  /** "syariah", "regular", "syariah|regular" or empty. */
  viewFlag?: string;
  image?: string;
  updatedAt?: string;
  /** The server's count of the record's saves, where it gives one. */
  revision?: number;
  /** Made in this window and never saved. */
  isNew?: boolean;
  /** Changed since the last save. */
  unsaved?: boolean;
}

/** Name and audience marks of a workspace or template; `flag` has the form of `viewFlag`. */
export interface WorkspaceMeta {
  name: string;
  description?: string;
  flag?: string;
}

export interface WidgetSize {
  w: number;
  h: number;
}
