// @vitest-environment node
import { afterEach, describe, expect, it } from 'vitest';
import { readUiBuildSettings } from './vite.config';

const released = {
  VANTREL_SETTING_passphrase: 'p4ss',
  VANTREL_SETTING_contact_WA_URL: 'https://wa.vantrel.co.id/send',
  VANTREL_SETTING_contact_IPO_URL: 'https://eipo.vantrel.co.id/id/login',
};

describe('release build settings', () => {
  const saved = { ...process.env };
  afterEach(() => { process.env = { ...saved }; });

  it.each([
    ['the passphrase is empty', { VANTREL_SETTING_passphrase: '' }, /'passphrase' is empty/],
    ['a contact is a stand-in', { VANTREL_SETTING_contact_WA_URL: undefined }, /'contact_WA_URL' is a stand-in/],
    ['an address is a stand-in', { VANTREL_SETTING_apiBaseUrl: 'https://api.example.invalid/api' }, /'apiBaseUrl' is a stand-in/],
  ])('stop the build when %s', (_what, change, message) => {
    Object.assign(process.env, released);
    for (const [k, v] of Object.entries(change)) v === undefined ? delete process.env[k] : (process.env[k] = v);
    expect(() => readUiBuildSettings('release')).toThrow(message);
  });

  it('pass once every secret and contact is given; the sandbox needs none', () => {
    Object.assign(process.env, released);
    expect(readUiBuildSettings('release').passphrase).toBe('p4ss');
    for (const k of Object.keys(released)) delete process.env[k];
    expect(readUiBuildSettings('sandbox').contact.WA_URL).toContain('.invalid');
  });
});
