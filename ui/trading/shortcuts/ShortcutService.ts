import { apiRequest, type ApiResult } from '../../session/api/apiRequest';
import type { ShortcutBody, ShortcutSet } from './types';

type Request = typeof apiRequest;

export interface ShortcutService {
  getShortcuts(): Promise<ApiResult<ShortcutSet[]>>;
  create(body: ShortcutBody, abortSignal?: AbortSignal): Promise<ApiResult<ShortcutSet>>;
  update(id: string, body: ShortcutBody, abortSignal?: AbortSignal): Promise<ApiResult<ShortcutSet>>;
  delete(id: string, abortSignal?: AbortSignal): Promise<ApiResult>;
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
    create: (body, abortSignal) => request({ url: '/workspace/shortcut', method: 'post', payload: wire(body), abortSignal }),
    update: (id, body, abortSignal) =>
      request({ url: `/workspace/shortcut/${encodeURIComponent(id)}`, method: 'put', payload: wire(body), abortSignal }),
    delete: (id, abortSignal) => request({ url: `/workspace/shortcut/${encodeURIComponent(id)}`, method: 'delete', abortSignal }),
  };
}

export const shortcutService: ShortcutService = createShortcutService();
