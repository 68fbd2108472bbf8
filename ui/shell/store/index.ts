export { RefCountedMap, RefCounted, newId, type RefCountedHooks } from './refCounted';
export { KeyedPoller, type PollerOptions } from './poller';
export { settable, readonlyHolder, tellEach } from './settable';
