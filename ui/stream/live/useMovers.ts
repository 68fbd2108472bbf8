import type { Holder } from '../../shell/format/holder';
import { onOwnerDestroy } from '../../shell/format/holder';
import { readonlyHolder, settable } from '../../shell/store/settable';
import type { MoverStore } from './moverStore';
import { moverStore } from './stores';
import type { Mover } from './types';

export interface MoversView {
  data: Holder<Mover[] | undefined>;
  loading: Holder<boolean>;
  message: Holder<string>;
  type: Holder<string>;
  setType(type: string): void;
  destroy(): void;
}

export function useMovers(initialType: string, store: Pick<MoverStore, 'subscribe'> = moverStore): MoversView {
  const data = settable<Mover[] | undefined>(undefined);
  const loading = settable(false);
  const message = settable('');
  const type = settable(initialType);
  let remove: (() => void) | undefined;

  const follow = (next: string) => {
    if (!next) return;
    remove = store.subscribe(next, (isLoading, text, list) => {
      if (isLoading !== undefined) loading.set(isLoading);
      if (text !== undefined) message.set(text);
      if (list !== undefined) data.set(list);
    });
  };

  const drop = () => {
    remove?.();
    remove = undefined;
  };

  const setType = (next: string) => {
    if (next === type.value) return;
    drop();
    type.set(next);
    data.set(undefined);
    follow(next);
  };

  follow(initialType);
  onOwnerDestroy(drop);
  return {
    data: readonlyHolder(data),
    loading: readonlyHolder(loading),
    message: readonlyHolder(message),
    type: readonlyHolder(type),
    setType,
    destroy: drop,
  };
}
