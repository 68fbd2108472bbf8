import { flushSync, mount, unmount } from 'svelte';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { setApiBaseUrl } from '../../session/api/apiRequest';
import { encryptPassword } from '../../session/crypto/encryptPassword';
import { identityService } from '../../session/identity/identityService';
import { sessionStore } from '../../session/sessionStore';
import { CIPHER_PASSPHRASE } from '../../shell/config';
import { toastStore } from '../../shell/toast/toastStore';
import { catalogService } from '../../stream/live/services';
import { DEMO_USER, startSim, type RunningSim } from '../../test-support/sim';
import CompanyProfileView from './CompanyProfileView.svelte';
import Harness from './ProfileHarness.test-view.svelte';

let sim: RunningSim;
let view: ReturnType<typeof mount> | undefined;

beforeAll(async () => {
  sim = await startSim();
  setApiBaseUrl(sim.apiUrl);
  const login = await identityService.login({
    username: DEMO_USER.username,
    password: encryptPassword(DEMO_USER.password, CIPHER_PASSPHRASE),
  });
  expect(login.success).toBe(true);
  sessionStore.setAuth(login.data!);
}, 60_000);

afterAll(async () => {
  setApiBaseUrl(null);
  await sim?.stop();
});

beforeEach(() => {
  document.body.innerHTML = '';
});

afterEach(async () => {
  if (view) await unmount(view);
  view = undefined;
  vi.restoreAllMocks();
});

const shown = () => document.querySelector('[data-testid="company-profile"]');

async function until(check: () => boolean, what: string) {
  for (let i = 0; i < 200; i++) {
    flushSync();
    if (check()) return;
    await new Promise((r) => setTimeout(r, 10));
  }
  throw new Error(`timed out waiting for ${what}`);
}

function render(props: { company: { code: string } }) {
  view = mount(CompanyProfileView, { target: document.body, props });
  flushSync();
}

describe('company profile against the sandbox broker', () => {
  it('waits with the loading animation, then shows every section as text', async () => {
    render({ company: { code: 'KSMA' } });
    expect(document.querySelector('[data-testid="company-profile-loading"]')).not.toBeNull();
    await until(() => !!shown(), 'the profile');
    const text = shown()!.textContent!;
    for (const label of ['About Company', 'Website', 'Address', 'Phone Number', 'Fax', 'Ticker', 'Sector', 'Business Sector', 'Shareholders', 'Commissioners', 'President (Independent)', 'Vice President (Independent)', 'Commissioners (Independent)', 'Directors'])
      expect(text).toContain(label);
    expect(text).toContain('PT Kusuma Farma Tbk');
    expect(text).toContain('Pharmaceuticals');
    const rows = [...document.querySelectorAll('[data-testid="shareholder"]')];
    expect(rows.length).toBeGreaterThanOrEqual(3);
    expect(rows.filter((r) => r.textContent!.includes('PSP'))).toHaveLength(1);
    // Shares in billions at most, with two decimals; percentages with two to four.
    expect(rows[0]!.textContent).toMatch(/\d+\.\d\d [BMK]/);
    expect(rows[0]!.textContent).toMatch(/\d+\.\d{2,4}%/);
    expect(rows.at(-1)!.textContent).toContain('- Masyarakat');
  });

  it.each([
    ['a script address is shown as text, not as a link', 'GRTA', null, 'javascript:alert(1)'],
    ['no website shows "-"', 'WNDU', null, '-'],
  ])('%s', async (_name, code, href, text) => {
    render({ company: { code } });
    await until(() => !!shown(), 'the profile');
    const site = document.querySelector('[data-testid="company-website"]')!;
    expect(site.tagName).not.toBe('A');
    expect(site.getAttribute('href')).toBe(href);
    expect(site.textContent).toBe(text);
    expect(document.querySelector('a[href^="javascript"]')).toBeNull();
  });

  it('a bare host name links to it on https', async () => {
    // Every listed stock has a profile; find one whose website is a bare host name.
    let code = '';
    for (const candidate of ['BKNU', 'ARSA', 'TMBR', 'BHRI', 'CIPT', 'JLRA', 'AMTR', 'BNDA', 'HSTA']) {
      const answer = await catalogService.getCompanyProfile<{ website: string }>(undefined, candidate);
      if (answer.success && answer.data!.website.startsWith('www.')) {
        code = candidate;
        break;
      }
    }
    expect(code).not.toBe('');
    render({ company: { code } });
    await until(() => !!shown(), 'the profile');
    const link = document.querySelector<HTMLAnchorElement>('a[data-testid="company-website"]')!;
    expect(link.getAttribute('href')).toBe(`https://${link.textContent}`);
  });

  it('a new company cancels the request before it; an unknown one shows the server message and keeps waiting', async () => {
    const errors = vi.spyOn(toastStore, 'error');
    const asked: Array<AbortSignal | undefined> = [];
    const real = catalogService.getCompanyProfile.bind(catalogService);
    vi.spyOn(catalogService, 'getCompanyProfile').mockImplementation((signal, code) => {
      asked.push(signal);
      return real(signal, code);
    });
    const harness = mount(Harness, { target: document.body, props: { code: 'BKNU' } });
    view = harness;
    flushSync();
    harness.setCode('NOPE');
    flushSync();
    expect(asked).toHaveLength(2);
    expect(asked[0]!.aborted).toBe(true);
    await until(() => errors.mock.calls.length > 0, 'the error toast');
    expect(errors).toHaveBeenCalledWith('Company not found');
    expect(errors).toHaveBeenCalledTimes(1);
    expect(shown()).toBeNull();
    expect(document.querySelector('[data-testid="company-profile-loading"]')).not.toBeNull();
  });
});
