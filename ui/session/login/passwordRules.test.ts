import { describe, expect, it } from 'vitest';
import {
  CHANGE_FORM_RULES, changeFormReady, usernameError, wizardConfirmationText, wizardPasswordError, wizardResetReady, wizardStrength,
} from './passwordRules';

const formRulesMet = (p: string) => CHANGE_FORM_RULES.map((r) => r.test(p));

describe('change-form rules', () => {
  it.each([
    ['', [false, false, false, false, false]],
    ['abcdefgh', [true, false, true, false, false]],
    ['Abcdef1!', [true, true, true, true, true]],
    ['ABCDEF1!', [true, true, false, true, true]],
    ['Abcdef1_', [true, true, true, true, false]],
    ['Ab1&', [false, true, true, true, true]],
  ])('%s', (p, met) => {
    expect(formRulesMet(p)).toEqual(met);
  });

  it('needs a current password, every rule and the match', () => {
    expect(changeFormReady('old', 'Abcdef1!', 'Abcdef1!')).toBe(true);
    expect(changeFormReady('', 'Abcdef1!', 'Abcdef1!')).toBe(false);
    expect(changeFormReady('old', 'Abcdef1!', 'Abcdef1?')).toBe(false);
    expect(changeFormReady('old', 'ABCDEF1!', 'ABCDEF1!')).toBe(false);
  });
});

describe('wizard rules', () => {
  it.each([
    ['', ''],
    ['Ab1!', 'Minimum 8 characters'],
    ['abcdefg1!', 'Must contain an uppercase letter'],
    ['Abcdefgh!', 'Must contain a number'],
    ['Abcdefg12', 'Must contain a special character'],
    ['ABCDEF1!', ''],
    ['Abcdef1_', ''],
  ])('error of %s', (p, error) => {
    expect(wizardPasswordError(p)).toBe(error);
  });

  it.each([
    ['a', 0, '', 0],
    ['abcdefgh', 1, 'Weak', 25],
    ['Abcdefgh', 2, 'Medium', 50],
    ['Abcdefg1', 3, 'Strong', 75],
    ['Abcdefg1.', 4, 'Very strong', 100],
  ])('strength of %s', (p, points, label, width) => {
    expect(wizardStrength(p)).toMatchObject({ points, label, widthPercent: width });
  });

  it('colours the bar error, warning, success, success', () => {
    expect(['abcdefgh', 'Abcdefgh', 'Abcdefg1', 'Abcdefg1.'].map((p) => wizardStrength(p).color)).toEqual([
      'error', 'warning', 'success', 'success',
    ]);
  });

  it('letters of both cases and digits cannot be submitted; one punctuation mark more can', () => {
    expect(wizardResetReady('Abcdefg1', 'Abcdefg1')).toBe(false);
    expect(wizardResetReady('Abcdefg1.', 'Abcdefg1.')).toBe(true);
    expect(wizardResetReady('Abcdefg1.', 'Abcdefg1,')).toBe(false);
  });

  it('capitals, digits and "!" pass the wizard but fail the form; so does an underscore as the only special', () => {
    for (const p of ['ABCDEFG1!', 'Abcdefg1_']) {
      expect(wizardResetReady(p, p)).toBe(true);
      expect(changeFormReady('old', p, p)).toBe(false);
    }
  });

  it.each([
    ['Abc', '', null],
    ['Abc', 'Ab', { text: 'Passwords do not match', ok: false }],
    ['Abc', 'Abc', { text: 'Passwords match', ok: true }],
    ['', '', null],
  ])('confirmation of %s / %s', (p, c, expected) => {
    expect(wizardConfirmationText(p, c)).toEqual(expected);
  });
});

describe('usernameError', () => {
  it.each([
    ['', ''],
    ['abc', 'Username minimum 4 characters'],
    ['abcd', ''],
    ['a'.repeat(20), ''],
    ['a'.repeat(21), 'Username maximum 20 characters'],
  ])('%s', (u, error) => {
    expect(usernameError(u)).toBe(error);
  });
});
