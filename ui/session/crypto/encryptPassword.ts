import { cbc } from '@noble/ciphers/aes.js';
import { md5 } from '@noble/hashes/legacy.js';

const SALTED = new TextEncoder().encode('Salted__');
const KEY_LEN = 32;
const IV_LEN = 16;

/** OpenSSL's passphrase key derivation with MD5 and one round: D_i = MD5(D_(i-1) | pass | salt). */
function deriveKeyAndIv(passphrase: Uint8Array, salt: Uint8Array): { key: Uint8Array; iv: Uint8Array } {
  const out = new Uint8Array(KEY_LEN + IV_LEN);
  let filled = 0;
  let prev = new Uint8Array(0);
  while (filled < out.length) {
    const input = new Uint8Array(prev.length + passphrase.length + salt.length);
    input.set(prev, 0);
    input.set(passphrase, prev.length);
    input.set(salt, prev.length + passphrase.length);
    prev = md5(input);
    const take = Math.min(prev.length, out.length - filled);
    out.set(prev.subarray(0, take), filled);
    filled += take;
  }
  return { key: out.subarray(0, KEY_LEN), iv: out.subarray(KEY_LEN) };
}

function toBase64(bytes: Uint8Array): string {
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return btoa(binary);
}

/**
 * AES-256-CBC (PKCS#7) in OpenSSL's salted-passphrase format: Base64 of "Salted__", an 8-byte random
 * salt and the cipher text. Returns an empty text when anything goes wrong.
 */
export function encryptPassword(text: string, passphrase: string): string {
  try {
    const salt = crypto.getRandomValues(new Uint8Array(8));
    const { key, iv } = deriveKeyAndIv(new TextEncoder().encode(passphrase), salt);
    const cipherText = cbc(key, iv).encrypt(new TextEncoder().encode(text));
    const out = new Uint8Array(SALTED.length + salt.length + cipherText.length);
    out.set(SALTED, 0);
    out.set(salt, SALTED.length);
    out.set(cipherText, SALTED.length + salt.length);
    return toBase64(out);
  } catch (err) {
    console.error('Encryption failed:', err instanceof Error ? err.message : String(err));
    return '';
  }
}
