import { writable, type Readable, type Writable } from 'svelte/store';

// The two pieces of session state that the request helpers need, kept apart from the store so that
// the helpers do not depend on the identity service.

let accessTokenValue = '';
const accessTokenStore = writable('');

/** Bearer of ordinary calls. */
export const accessToken: Readable<string> = { subscribe: accessTokenStore.subscribe };

export function currentAccessToken(): string {
  return accessTokenValue;
}

export function setAccessToken(token: string): void {
  accessTokenValue = token;
  accessTokenStore.set(token);
}

/** Set when the session is found expired; a reload starts afresh. */
export const expired: Writable<boolean> = writable(false);

let ownerValue = '';

/** Who is signed in (the user name): work kept across a reload goes back to that user only. */
export function sessionOwner(): string {
  return ownerValue;
}

export function setSessionOwner(name: string): void {
  ownerValue = name;
}
