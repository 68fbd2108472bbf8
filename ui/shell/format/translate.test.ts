import { get } from 'svelte/store';
import { describe, expect, it } from 'vitest';
import { lookupMessage, translate } from './translate';

describe('translate', () => {
  it.each([
    ['REQUEST_FAILED', 'Something went wrong'],
    ['HELLO_WORLD', 'Hello World'],
    ['ASK.HAVE_ACCOUNT', "Don't have an account?"],
    ['REGISTER', 'Sign up'],
    ['ORDER_REJECTED', 'ORDER_REJECTED'],
    ['ASK', 'ASK'],
    ['ASK.HAVE_ACCOUNT.MORE', 'ASK.HAVE_ACCOUNT.MORE'],
    ['REQUEST_FAILED.X', 'REQUEST_FAILED.X'],
    ['toString', 'toString'],
    ['', ''],
  ])('%s gives %s', (key, text) => {
    const message = translate(key);
    expect(message.text).toBe(text);
    expect(get(message)).toBe(text);
  });

  it('has the Indonesian table', () => {
    expect(lookupMessage('id', 'REQUEST_FAILED')).toBe('Terjadi kesalahan');
    expect(lookupMessage('id', 'ASK.HAVE_ACCOUNT')).toBe('Belum punya akun?');
    expect(lookupMessage('id', 'REGISTER')).toBe('Daftar');
    expect(lookupMessage('id', 'HELLO_WORLD')).toBe('Halo Dunia');
  });

  it('fills the first occurrence of each parameter', () => {
    const tables = { en: { ORDER: { SENT: 'Order {id} of {id} for {code}' } }, id: {} };
    expect(lookupMessage('en', 'ORDER.SENT', { id: 7, code: 'BBCA' }, tables)).toBe('Order 7 of {id} for BBCA');
    expect(translate('NOT_THERE {id}', { id: 7 }).text).toBe('NOT_THERE {id}');
  });
});
