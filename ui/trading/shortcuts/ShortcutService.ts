import { apiRequest, type ApiResult } from '../../session/api/apiRequest';
import type { ShortcutBody, ShortcutSet } from './types';

type Request = typeof apiRequest;

export interface ShortcutService {
  getShortcuts(): Promise<ApiResult<ShortcutSet[]>>;
  create(body: ShortcutBody): Promise<ApiResult<ShortcutSet>>;
  update(id: string, body: ShortcutBody): Promise<ApiResult<ShortcutSet>>;
  delete(id: string): Promise<ApiResult>;
}

// Only the fields the server keeps go out.
const wire = (body: ShortcutBody): ShortcutBody => ({
  name: body.name,
  items: body.items.map((i) => ({ type: i.type, value: i.value })),
});

/** The user's quantity shortcut sets, with the session token as bearer. */
export function createShortcutService(request: Request = apiRequest): ShortcutService {
  return {
    getShortcuts: () => request({ url: '/workspace/shortcut' }),
    create: (body) => request({ url: '/workspace/shortcut', method: 'post', payload: wire(body) }),
    update: (id, body) => request({ url: `/workspace/shortcut/${encodeURIComponent(id)}`, method: 'put', payload: wire(body) }),
    delete: (id) => request({ url: `/workspace/shortcut/${encodeURIComponent(id)}`, method: 'delete' }),
  };
}

export const shortcutService: ShortcutService = createShortcutService();
