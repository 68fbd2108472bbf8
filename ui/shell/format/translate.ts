import { derived, get, readable, type Readable } from 'svelte/store';

export type MessageTable = { [key: string]: string | MessageTable };

export const MESSAGES: Readonly<Record<'en' | 'id', MessageTable>> = {
  en: {
    REQUEST_FAILED: 'Something went wrong',
    HELLO_WORLD: 'Hello World',
    ASK: { HAVE_ACCOUNT: "Don't have an account?" },
    REGISTER: 'Sign up',
  },
  id: {
    REQUEST_FAILED: 'Terjadi kesalahan',
    HELLO_WORLD: 'Halo Dunia',
    ASK: { HAVE_ACCOUNT: 'Belum punya akun?' },
    REGISTER: 'Daftar',
  },
};

export type Language = keyof typeof MESSAGES;

/** The UI's language; nothing changes it yet, but texts follow it. */
export const currentLanguage: Readable<Language> = readable<Language>('en');

/** Looks a dotted key up in one language; a key that is not there is its own text. */
export function lookupMessage(
  language: Language,
  key: string,
  params?: Record<string, unknown>,
  tables: Readonly<Record<Language, MessageTable>> = MESSAGES,
): string {
  if (!key) return key;
  let node: string | MessageTable | undefined = tables[language];
  for (const part of key.split('.')) {
    if (node === undefined || typeof node === 'string' || !Object.prototype.hasOwnProperty.call(node, part)) return key;
    node = node[part];
  }
  if (typeof node !== 'string') return key;
  let text = node;
  for (const [name, value] of Object.entries(params ?? {})) text = text.replace(`{${name}}`, String(value));
  return text;
}

/** A reactive message text; server messages that are not in the table come through as they are. */
export function translate(key: string, params?: Record<string, unknown>): Readable<string> & { readonly text: string } {
  const store = derived(currentLanguage, (language) => lookupMessage(language, key, params));
  return {
    subscribe: store.subscribe,
    get text() {
      return get(store);
    },
  };
}
