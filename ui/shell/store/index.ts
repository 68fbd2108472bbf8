export { RefCountedMap, RefCounted, newId, type RefCountedHooks } from './refCounted';
export { KeyedPoller, type PollerOptions } from './poller';
export { settable, readonlyHolder, tellEach } from './settable';
export { frameCoalescer, nextFrame, type FrameCoalescer, type FrameRequest } from './frame';
export { Pager, readObjects, type PageAt, type PageAnswer, type PageFetch, type PagerOptions } from './pager.svelte';
