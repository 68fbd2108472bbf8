import type { SocketState } from '../../stream/connection/WebSocketConnection';

export type LightTone = 'success' | 'warning' | 'error' | 'muted';

/**
 * The colour of one connection light: all red while offline; the trade light is muted without a
 * trading session.
 */
export function lightTone(state: SocketState, online: boolean, applies = true): LightTone {
  if (!applies) return 'muted';
  if (!online) return 'error';
  if (state === 'open') return 'success';
  if (state === 'connecting') return 'warning';
  return 'error';
}
