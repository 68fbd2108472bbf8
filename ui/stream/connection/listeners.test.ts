import { afterEach, describe, expect, it, vi } from 'vitest';
import { KeyedListeners, ListenerList } from './listeners';

afterEach(() => vi.restoreAllMocks());

describe('ListenerList', () => {
  it('calls listeners in order; a throwing one is logged and the rest still hear the frame', () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    const list = new ListenerList<[number]>();
    const heard: string[] = [];
    list.add((n) => heard.push(`a${n}`));
    list.add(() => {
      throw new Error('bad view');
    });
    list.add((n) => heard.push(`c${n}`));
    list.emit(1);
    list.emit(2);
    expect(heard).toEqual(['a1', 'c1', 'a2', 'c2']);
    expect(errors).toHaveBeenCalledTimes(2);
  });

  it('changes made during a round count from the next frame on', () => {
    const list = new ListenerList<[number]>();
    const heard: string[] = [];
    let removeSelf = () => {};
    let removeLater = () => {};
    list.add((n) => heard.push(`first${n}`));
    removeSelf = list.add((n) => {
      heard.push(`self${n}`);
      removeSelf();
      removeLater();
      list.add((m) => heard.push(`added${m}`));
    });
    removeLater = list.add((n) => heard.push(`later${n}`));
    list.emit(1);
    expect(heard).toEqual(['first1', 'self1', 'later1']);
    heard.length = 0;
    list.emit(2);
    expect(heard).toEqual(['first2', 'added2']);
    expect(list.size).toBe(2);
  });

  it('removing twice removes once; the same function added twice is heard twice', () => {
    const list = new ListenerList<[]>();
    const fn = vi.fn();
    const remove = list.add(fn);
    list.add(fn);
    remove();
    remove();
    list.emit();
    expect(fn).toHaveBeenCalledTimes(1);
    expect(list.size).toBe(1);
  });
});

describe('KeyedListeners', () => {
  it('a key is dropped with its last listener, also when it leaves during its own frame', () => {
    const keyed = new KeyedListeners<[string]>();
    const heard: string[] = [];
    const remove = keyed.add('A', (t) => {
      heard.push(t);
      remove();
    });
    keyed.emit('A', 'x');
    keyed.emit('A', 'y');
    expect(heard).toEqual(['x']);
    expect(keyed.has('A')).toBe(false);
    expect(keyed.keyCount).toBe(0);
  });
});
