export { RefCountedMap, RefCounted, newId, type RefCountedHooks } from './refCounted';
export { KeyedPoller, type PollerOptions } from './poller';
