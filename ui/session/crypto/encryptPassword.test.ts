import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { encryptPassword } from './encryptPassword';

const OPENSSL = '/usr/bin/openssl';

function opensslDecrypt(cipherB64: string, passphrase: string): string {
  // openssl's Base64 reader wants lines of at most 64 characters; the text itself is unchanged.
  const wrapped = cipherB64.replace(/(.{64})/g, '$1\n') + '\n';
  return execFileSync(OPENSSL, ['enc', '-d', '-aes-256-cbc', '-md', 'md5', '-a', '-pass', `pass:${passphrase}`], {
    input: wrapped,
    stdio: ['pipe', 'pipe', 'pipe'],
  }).toString('utf8');
}

beforeAll(() => {
  if (!existsSync(OPENSSL)) throw new Error(`${OPENSSL} is missing: install Debian's openssl package`);
});

describe('encryptPassword', () => {
  it.each([
    ['ascii', 'Secret123!', '4817290365182734'],
    ['empty text', '', '4817290365182734'],
    ['one full block', '0123456789abcdef', '1111222233334444'],
    ['multi-byte text', 'kata sandi — ü 🔒', '9999000011112222'],
    ['long text', 'x'.repeat(1000), '4817290365182734'],
  ])('round-trips through openssl enc -d (%s)', (_label, text, passphrase) => {
    const cipher = encryptPassword(text, passphrase);
    expect(cipher).toMatch(/^[A-Za-z0-9+/]+=*$/);
    expect(opensslDecrypt(cipher, passphrase)).toBe(text);
  });

  it('writes the salted marker and a fresh salt every time', () => {
    const a = Buffer.from(encryptPassword('same', '4817290365182734'), 'base64');
    const b = Buffer.from(encryptPassword('same', '4817290365182734'), 'base64');
    expect(a.subarray(0, 8).toString('latin1')).toBe('Salted__');
    expect(a.length).toBe(8 + 8 + 16);
    expect(a.subarray(8, 16).equals(b.subarray(8, 16))).toBe(false);
  });

  it('is refused by openssl under another passphrase', () => {
    const cipher = encryptPassword('Secret123!', '4817290365182734');
    let decrypted: string | null = null;
    try {
      decrypted = opensslDecrypt(cipher, '0000000000000000');
    } catch {
      decrypted = null;
    }
    expect(decrypted).not.toBe('Secret123!');
  });

  it('logs and returns an empty text when encryption throws', () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    const spy = vi.spyOn(crypto, 'getRandomValues').mockImplementation(() => {
      throw new Error('no entropy');
    });
    try {
      expect(encryptPassword('x', 'y')).toBe('');
      expect(log).toHaveBeenCalledWith('Encryption failed:', 'no entropy');
    } finally {
      spy.mockRestore();
      log.mockRestore();
    }
  });
});
