import type { ApiResult } from '../../session/api/apiRequest';
import type { Holder, SettableHolder } from '../../shell/format/holder';
import { onOwnerDestroy } from '../../shell/format/holder';
import { readonlyHolder, settable } from '../../shell/store/settable';
import { catalogService } from './services';
import type { Company } from './types';

export interface CompanySource {
  getByCode(code: string): Promise<ApiResult<Company>>;
}

/** Company requests in flight in this window, shared by every hook that asks for the same code. */
export const companyRequests = new Map<string, Promise<ApiResult<Company>>>();

export interface CompanyView {
  loading: Holder<boolean>;
  data: Holder<Company | undefined>;
  message: Holder<string>;
  /** Setting it loads that code. */
  code: SettableHolder<string>;
  /** Shows a record already at hand; an answer still in flight is then ignored. */
  setData(company: Company): void;
  destroy(): void;
}

function requestCompany(source: CompanySource, code: string): Promise<ApiResult<Company>> {
  const running = companyRequests.get(code);
  if (running) return running;
  const request = source.getByCode(code).catch(
    (): ApiResult<Company> => ({ success: false, code: 501, message: 'REQUEST_FAILED' }),
  );
  companyRequests.set(code, request);
  void request.then(() => {
    if (companyRequests.get(code) === request) companyRequests.delete(code);
  });
  return request;
}

export function useCompany(initialCode: string, source: CompanySource = catalogService): CompanyView {
  const loading = settable(false);
  const data = settable<Company | undefined>(undefined);
  const message = settable('');
  let mounted = true;
  let adopted = false;
  let shown = initialCode;

  const load = (code: string) => {
    shown = code;
    adopted = false;
    message.set('');
    if (!code) return;
    loading.set(true);
    void requestCompany(source, code).then((answer) => {
      if (!mounted || adopted || shown !== code) return;
      loading.set(false);
      if (answer.success && answer.data) data.set(answer.data);
      else message.set(answer.message ?? '');
    });
  };

  let silent = false;
  const code = settable(initialCode, (next) => {
    if (!silent) load(next);
  });

  const setData = (company: Company) => {
    silent = true;
    code.set(company.code);
    silent = false;
    shown = company.code;
    adopted = true;
    message.set('');
    loading.set(false);
    data.set(company);
  };

  const destroy = () => {
    mounted = false;
  };

  load(initialCode);
  onOwnerDestroy(destroy);
  return { loading: readonlyHolder(loading), data: readonlyHolder(data), message: readonlyHolder(message), code, setData, destroy };
}
