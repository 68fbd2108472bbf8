import { describe, expect, it } from 'vitest';
import { afterSignInPath, buildIdOf, signInOutcome } from './signIn';
import { isNetworkLike, wizardFailure } from './failures';

describe('signInOutcome', () => {
  it.each([
    ['NEXT_ACCOUNT_LOCKED', 'Warning', 'Too many incorrect attempts. Your account will be locked after the next failed attempt.', false],
    ['ACCOUNT_LOCKED', 'Account Locked', 'Too many failed login attempts. Your account has been locked.', false],
    ['PASSWORD_EXPIRED', 'Password Expired', 'Please update your password before login.', true],
  ])('%s opens its dialog', (message, title, body, expiredMode) => {
    expect(signInOutcome({ success: false, message })).toEqual({ kind: 'dialog', state: message, title, body, expiredMode });
  });

  it('any other failure is a toast with the message; success is success', () => {
    expect(signInOutcome({ success: false, message: 'Invalid username or password' })).toEqual({
      kind: 'toast', message: 'Invalid username or password',
    });
    expect(signInOutcome({ success: false, message: 'toString' })).toEqual({ kind: 'toast', message: 'toString' });
    expect(signInOutcome({ success: true })).toEqual({ kind: 'success' });
  });
});

describe('afterSignInPath', () => {
  it.each([
    [null, '/'],
    ['', '/'],
    ['portfolio', '/portfolio'],
    ['/bonds', '/bonds'],
  ])('%s -> %s', (to, path) => {
    expect(afterSignInPath(to)).toBe(path);
  });
});

it('build id is the revision before its first dot', () => {
  expect(buildIdOf('16f036a.2026-06-26')).toBe('16f036a');
  expect(buildIdOf('dev')).toBe('dev');
});

describe('wizard failures', () => {
  it.each([
    [{ success: false, canceled: true, code: 501, message: 'REQUEST_FAILED' }, { kind: 'toast', text: 'REQUEST_FAILED' }],
    [{ success: false, code: 503, message: '' }, { kind: 'toast', text: 'Network error, please try again' }],
    [{ success: false, code: 500, message: 'Boom' }, { kind: 'toast', text: 'Boom' }],
    [{ success: false, code: 400, message: 'User not found' }, { kind: 'form', text: 'User not found' }],
    [{ success: false, code: 404 }, { kind: 'form', text: 'Could not complete request' }],
  ])('%o', (result, display) => {
    expect(wizardFailure(result, 'Could not complete request')).toEqual(display);
  });

  it('a success is never network-like', () => {
    expect(isNetworkLike({ success: true, code: 200 })).toBe(false);
  });
});
