import { readable } from 'svelte/store';
import type { Holder } from './holder';

export interface WindowSize {
  width: number;
  height: number;
}

const measure = (): WindowSize =>
  typeof window === 'undefined' ? { width: 0, height: 0 } : { width: window.innerWidth, height: window.innerHeight };

/**
 * The window's inner size, read when made and again when the first reader subscribes (the owner mounts),
 * then kept current on every "resize" until the last reader goes.
 */
export function useWindowSize(): Holder<WindowSize> & { readonly width: number; readonly height: number } {
  let size = measure();
  const store = readable(size, (set) => {
    const update = () => set((size = measure()));
    update();
    window.addEventListener('resize', update);
    return () => window.removeEventListener('resize', update);
  });
  return {
    subscribe: store.subscribe,
    get value() {
      return size;
    },
    get width() {
      return size.width;
    },
    get height() {
      return size.height;
    },
  };
}
