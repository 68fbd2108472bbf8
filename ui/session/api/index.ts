export {
  apiRequest,
  apiDownload,
  apiBaseUrl,
  setApiBaseUrl,
  platformTag,
  buildQuery,
  REQUEST_FAILED,
  FAILED_TO_SAVE_FILE,
  type ApiResult,
  type ApiFailure,
  type ApiDownloadFailure,
  type ApiRequestOptions,
  type ApiDownloadOptions,
  type HttpMethod,
  type QueryValue,
} from './apiRequest';
export { failureText, moneyFailureText, outcomeUnknown, tellMoneyFailure, OUTCOME_UNKNOWN_TEXT, type MoneyFailureOptions } from './failureText';
export { httpFetch, browserHttpFetch, createHostHttpFetch } from './httpFetch';
export type { HttpFetch, HttpFetchInit, HttpResponse, HostInvoke } from './httpTypes';
export { contentDispositionFileName, safeFileName, downloadFileName, saveFilter } from './downloadName';
export { page } from './page';
