// Two rule sets on purpose: the change form asks for a lower-case letter and only !@#$%^&* as
// special characters; the reset wizard asks for no lower-case letter and counts anything that is
// not a letter or digit as special.

export interface PasswordRule {
  label: string;
  test(password: string): boolean;
}

export const CHANGE_FORM_RULES: readonly PasswordRule[] = [
  { label: 'Minimal 8 karakter', test: (p) => p.length >= 8 },
  { label: 'Mengandung huruf besar (A-Z)', test: (p) => /[A-Z]/.test(p) },
  { label: 'Mengandung huruf kecil (a-z)', test: (p) => /[a-z]/.test(p) },
  { label: 'Mengandung angka (0-9)', test: (p) => /[0-9]/.test(p) },
  { label: 'Mengandung karakter khusus (!@#$%^&*)', test: (p) => /[!@#$%^&*]/.test(p) },
];

export const MATCH_RULE_LABEL = 'Password sudah sama';

export function passwordsMatch(password: string, confirmation: string): boolean {
  return password !== '' && confirmation !== '' && password === confirmation;
}

export function changeFormReady(current: string, password: string, confirmation: string): boolean {
  return current !== '' && CHANGE_FORM_RULES.every((r) => r.test(password)) && passwordsMatch(password, confirmation);
}

const hasUpper = (p: string) => /[A-Z]/.test(p);
const hasDigit = (p: string) => /[0-9]/.test(p);
// Any character other than an ASCII letter or digit.
const hasSpecial = (p: string) => /[^A-Za-z0-9]/.test(p);

/** The wizard's new-password error, checked in order; an empty field shows none. */
export function wizardPasswordError(password: string): string {
  if (password === '') return '';
  if (password.length < 8) return 'Minimum 8 characters';
  if (!hasUpper(password)) return 'Must contain an uppercase letter';
  if (!hasDigit(password)) return 'Must contain a number';
  if (!hasSpecial(password)) return 'Must contain a special character';
  return '';
}

export type StrengthColor = 'error' | 'warning' | 'success';

export interface Strength {
  points: number;
  label: string;
  color: StrengthColor;
  widthPercent: number;
}

const STRENGTH_LABELS: Record<number, [string, StrengthColor]> = {
  0: ['', 'error'],
  1: ['Weak', 'error'],
  2: ['Medium', 'warning'],
  3: ['Strong', 'success'],
  4: ['Very strong', 'success'],
};

export function wizardStrength(password: string): Strength {
  const points = [password.length >= 8, hasUpper(password), hasDigit(password), hasSpecial(password)].filter(Boolean).length;
  const [label, color] = STRENGTH_LABELS[points];
  return { points, label, color, widthPercent: points * 25 };
}

export function wizardConfirmationText(password: string, confirmation: string): { text: string; ok: boolean } | null {
  if (confirmation !== '' && confirmation !== password) return { text: 'Passwords do not match', ok: false };
  if (passwordsMatch(password, confirmation)) return { text: 'Passwords match', ok: true };
  return null;
}

export function wizardResetReady(password: string, confirmation: string): boolean {
  return wizardStrength(password).points === 4 && passwordsMatch(password, confirmation);
}

/** The reset wizard's user-name error; an empty field shows none. */
export function usernameError(username: string): string {
  if (username === '') return '';
  if (username.length < 4) return 'Username minimum 4 characters';
  if (username.length > 20) return 'Username maximum 20 characters';
  return '';
}
