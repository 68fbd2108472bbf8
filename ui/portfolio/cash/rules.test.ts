import { describe, expect, it, vi } from 'vitest';
import { canSubmitWithdrawal, DECIMAL_AMOUNT, readAmount, statusBadgeClass, toggleOpen, withdrawableCash, withdrawAllValue } from './rules';
import { cleanStep, openStepLink } from './sanitize';

describe('the withdrawal form', () => {
  it.each([
    // rdnCash, fee, amount, submit
    [100_000, 6_500, 93_500, true],
    [100_000, 6_500, 93_501, false],
    [100_000, 6_500, 5_000, true], // below the stated minimum: the server decides
    [100_000, 6_500, 0, false],
    [100_000, 6_500, -1, false],
    [100_000, 6_500, '', false],
    [100_000, 6_500, null, false],
    [100_000, 6_500, 1_000.5, false],
    [100_000, 6_500, '2000.25', false],
    [5_000, 6_500, 1, false], // a negative withdrawable cash allows nothing
    [5_000, 6_500, -1_500, false],
    [undefined, undefined, 1, false],
    // Cents left by a trade are not withdrawable: the form asks whole rupiah.
    [100_000.75, 6_500, 93_500, true],
    [100_000.75, 6_500, 93_501, false],
    [106_500.4, 6_500, 100_000, true],
  ])('rdnCash %s, fee %s, amount %s: Submit %s', (rdn, fee, amount, submit) => {
    const withdrawable = withdrawableCash(rdn, fee);
    expect(canSubmitWithdrawal({ hasUser: true, amount, withdrawable, sending: false })).toBe(submit);
  });

  it('never while the user detail is missing or a request is running', () => {
    const base = { amount: 1_000, withdrawable: 93_500 };
    expect(canSubmitWithdrawal({ ...base, hasUser: false, sending: false })).toBe(false);
    expect(canSubmitWithdrawal({ ...base, hasUser: true, sending: true })).toBe(false);
  });

  it.each([
    ['', {}],
    ['  ', {}],
    ['93500', { amount: 93_500 }],
    [10.5, { error: DECIMAL_AMOUNT }],
    ['0.1', { error: DECIMAL_AMOUNT }],
  ])('reads %j as %j', (text, want) => {
    expect(readAmount(text)).toEqual(want);
  });

  it.each([
    [93_500, 93_500],
    [0, null],
    [0.6, null],
    [-1_500, -1_500],
  ])('Withdraw All with %s withdrawable puts %s', (withdrawable, value) => {
    expect(withdrawAllValue(withdrawable)).toBe(value);
  });

  it.each([
    [100_000.75, 6_500],
    [12_345.999, 0],
    [1_000_000.01, 6_500.5],
  ])('after a trade (rdnCash %s, fee %s) the heading and Withdraw All give an amount the form accepts', (rdn, fee) => {
    const withdrawable = withdrawableCash(rdn, fee);
    expect(Number.isInteger(withdrawable)).toBe(true);
    expect(withdrawable).toBeLessThanOrEqual(rdn - fee);
    expect(withdrawable).toBeGreaterThan(rdn - fee - 1);
    const filled = withdrawAllValue(withdrawable);
    expect(readAmount(filled)).toEqual({ amount: withdrawable });
    expect(canSubmitWithdrawal({ hasUser: true, amount: filled, withdrawable, sending: false })).toBe(true);
  });
});

describe('the history and the deposit steps', () => {
  it.each([
    ['DONE', 'dai-badge-success'],
    ['done', 'dai-badge-success'],
    ['Delivered', 'dai-badge-success'],
    ['PROC', 'dai-badge-warning'],
    ['hold', 'dai-badge-error'],
    ['FAIL', 'dai-badge-error'],
    ['Pending', 'dai-badge-outline'],
    [undefined, 'dai-badge-outline'],
  ])('status %s is %s', (status, cls) => {
    expect(statusBadgeClass(status)).toBe(cls);
  });

  it('keeps at most one method open', () => {
    expect(toggleOpen(undefined, 1)).toBe(1);
    expect(toggleOpen(1, 2)).toBe(2);
    expect(toggleOpen(2, 2)).toBeUndefined();
  });

  it.each([
    ['Pilih <b>Transfer</b><br>lalu <i>OK</i>', 'Pilih <b>Transfer</b><br>lalu <i>OK</i>'],
    ['Awas<script>alert(1)</script>', 'Awas'],
    ['<img src=x onerror=alert(1)>Teks', 'Teks'],
    ['<span onclick="alert(1)" style="color:red">Teks</span>', '<span>Teks</span>'],
    ['<a href="javascript:alert(1)">Klik</a>', '<a>Klik</a>'],
    ['<a href="data:text/html,x">Klik</a>', '<a>Klik</a>'],
    ['<a href="https://bank.example/va" target="_self">Panduan</a>', '<a href="https://bank.example/va">Panduan</a>'],
    ['<iframe src="https://x.example"></iframe><form><input></form><style>b{}</style>Sisa', 'Sisa'],
    ['<ul><li><u>Satu</u></li></ul><p>Dua</p>', '<ul><li><u>Satu</u></li></ul><p>Dua</p>'],
  ])('cleans %s', (html, clean) => {
    expect(cleanStep(html)).toBe(clean);
  });
});

describe('a link inside a deposit step', () => {
  it('opens outside the window, never in it', () => {
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    const box = document.createElement('div');
    box.innerHTML = cleanStep('Lihat <a href="https://bank.example/va"><b>panduan</b></a> ini.');
    box.addEventListener('click', openStepLink);
    document.body.appendChild(box);
    const clicked = new MouseEvent('click', { bubbles: true, cancelable: true });
    box.querySelector('b')!.dispatchEvent(clicked);
    expect(clicked.defaultPrevented).toBe(true);
    expect(open).toHaveBeenCalledWith('https://bank.example/va', '_blank', 'noopener');
    open.mockClear();
    box.firstChild!.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true }));
    expect(open).not.toHaveBeenCalled();
    box.remove();
    open.mockRestore();
  });
});
