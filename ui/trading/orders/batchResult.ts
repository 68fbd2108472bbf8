import type { ApiResult } from '../../session/api/apiRequest';

export type BatchKind = 'withdrawn' | 'amended';

/**
 * The text for a batch request the server took for only some of the orders asked ("1 of 3 orders
 * withdrawn."), or nothing when it took them all or did not say how many.
 */
export function batchShortfall(answer: ApiResult<unknown>, kind: BatchKind, asked: number): string | undefined {
  if (!answer.success || !(asked > 0)) return undefined;
  const data = answer.data as Record<string, unknown> | null | undefined;
  const done = data && typeof data === 'object' ? data[kind] : undefined;
  if (typeof done !== 'number' || !Number.isFinite(done) || done >= asked) return undefined;
  return `${Math.max(0, done)} of ${asked} ${asked === 1 ? 'order' : 'orders'} ${kind}.`;
}
