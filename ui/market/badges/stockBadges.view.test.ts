import { flushSync, mount, unmount } from 'svelte';
import { get } from 'svelte/store';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { modalStack } from '../../shell/modal';
import { setCompanyWindowOpener, type CompanyWindowRequest } from '../../shell/modal/companyWindow';
import type { Company } from '../../stream/live/types';
import Harness from './BadgesHarness.test-view.svelte';

const comp = {
  code: 'NSRA', name: 'PT Nusantara Rasa Pangan Tbk', logo: '', notations: ['Late submission', 'No meeting'], notationCodes: 'LY',
  corpAction: true, uma: true, suspend: false, syariah: true, accel: false, dbx: false, sector: '', subSector: '', fca: false,
} as unknown as Company;

let view: ReturnType<typeof mount> | undefined;

afterEach(async () => {
  setCompanyWindowOpener(undefined);
  modalStack.clear();
  if (view) await unmount(view);
  view = undefined;
  document.body.innerHTML = '';
});

describe('stock badges in a row', () => {
  it('CA, UMA and the notation badge act without reaching the row; the others leave the click to the row', () => {
    const opened: CompanyWindowRequest[] = [];
    setCompanyWindowOpener((request) => {
      opened.push(request);
      return true;
    });
    const onRow = vi.fn();
    view = mount(Harness, { target: document.body, props: { comp, onRow } });
    flushSync();
    const badge = (key: string) => document.querySelector<HTMLElement>(`[data-badge="${key}"]`)!;
    expect([...document.querySelectorAll('[data-badge]')].map((b) => b.textContent)).toEqual(['!', 'Day', 'CA', 'UMA', 'S']);

    for (const key of ['ca', 'uma', 'notation']) {
      badge(key).dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
      badge(key).click();
    }
    flushSync();
    expect(onRow).not.toHaveBeenCalled();
    expect(opened).toEqual([{ code: 'NSRA', initTab: 'ca' }, { code: 'NSRA' }]);
    expect(get(modalStack.entries)).toHaveLength(1);
    expect(get(modalStack.entries)[0]!.props.company).toBe(comp);

    badge('syariah').click();
    expect(onRow).toHaveBeenCalledTimes(1);
  });
});
