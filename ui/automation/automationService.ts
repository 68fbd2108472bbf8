import { apiRequest, type ApiRequestOptions, type ApiResult } from '../session/api/apiRequest';
import { currentTradingToken, noTradeSession } from '../trading/shared/tradingAuth';
import {
  AUTOMATION_KIND_PATHS,
  type AutomationKind,
  type AutomationRecord,
  type ConditionalOrder,
  type StopLossOrder,
  type TrailingStopOrder,
} from './types';

export type ListQuery = { status: 'active' | 'history' };

const base = (kind: AutomationKind) => `/automation/${encodeURIComponent(AUTOMATION_KIND_PATHS[kind])}`;
const withId = (kind: AutomationKind, id: string | number) => `${base(kind)}/${encodeURIComponent(String(id))}`;
/** A path segment given as such ("stoploss"), percent-encoded. */
const segment = (path: string) => `/automation/${encodeURIComponent(path)}`;

/**
 * The automated-order calls. Every one carries the trading token it is given; without one nothing is sent,
 * since the access token in its place would end the whole session.
 */
function call<T>(token: string, options: Omit<ApiRequestOptions, 'auth'>): Promise<ApiResult<T>> {
  if (!token) return Promise.resolve(noTradeSession<T>());
  return apiRequest<T>({ ...options, auth: token });
}

function list<T>(kind: AutomationKind) {
  return (signal: AbortSignal | undefined, token: string, query: ListQuery) =>
    call<T[]>(token, { url: base(kind), abortSignal: signal, queries: { status: query.status } });
}
function create<B>(kind: AutomationKind) {
  return (token: string, body: B, abortSignal?: AbortSignal) =>
    call<unknown>(token, { url: base(kind), method: 'post', payload: body, abortSignal });
}
function update<B>(kind: AutomationKind) {
  return (token: string, id: string | number, body: B, abortSignal?: AbortSignal) =>
    call<unknown>(token, { url: withId(kind, id), method: 'put', payload: body, abortSignal });
}

export const AutomationService = {
  getStopLoss: list<StopLossOrder>('stop-loss'),
  getTrailingStop: list<TrailingStopOrder>('trailing-stop'),
  getConditionalOrder: list<ConditionalOrder>('conditional-order'),
  getTakeProfit: list<StopLossOrder>('take-profit'),
  createStopLoss: create<StopLossOrder>('stop-loss'),
  createTrailingStop: create<TrailingStopOrder>('trailing-stop'),
  createConditionalOrder: create<ConditionalOrder>('conditional-order'),
  createTakeProfit: create<StopLossOrder>('take-profit'),
  updateStopLoss: update<StopLossOrder>('stop-loss'),
  updateTrailingStop: update<TrailingStopOrder>('trailing-stop'),
  updateConditionalOrder: update<ConditionalOrder>('conditional-order'),
  updateTakeProfit: update<StopLossOrder>('take-profit'),
  /** `path` is the kind's path segment. */
  deleteSingle(token: string, path: string, id: string | number, abortSignal?: AbortSignal) {
    return call<unknown>(token, { url: `${segment(path)}/${encodeURIComponent(String(id))}/cancel`, method: 'post', abortSignal });
  },
  /** Withdraws every active automated order of the kind. */
  deleteAll(token: string, path: string, abortSignal?: AbortSignal) {
    return call<unknown>(token, { url: `${segment(path)}/cancelAll`, method: 'post', abortSignal });
  },
};

export type AutomationServiceApi = typeof AutomationService;

/** The list call of a kind. */
export function listOf(kind: AutomationKind, service: AutomationServiceApi = AutomationService) {
  switch (kind) {
    case 'stop-loss': return service.getStopLoss;
    case 'trailing-stop': return service.getTrailingStop;
    case 'conditional-order': return service.getConditionalOrder;
    case 'take-profit': return service.getTakeProfit;
  }
}

type Sender = {
  create: (token: string, body: AutomationRecord, abortSignal?: AbortSignal) => Promise<ApiResult<unknown>>;
  update: (token: string, id: string | number, body: AutomationRecord, abortSignal?: AbortSignal) => Promise<ApiResult<unknown>>;
};

/** The create or update call of a kind, taking the body the confirmation built for that kind. */
export function sendOf(kind: AutomationKind, service: AutomationServiceApi = AutomationService): Sender {
  return senders(kind, service) as Sender;
}

function senders(kind: AutomationKind, service: AutomationServiceApi) {
  switch (kind) {
    case 'stop-loss': return { create: service.createStopLoss, update: service.updateStopLoss };
    case 'trailing-stop': return { create: service.createTrailingStop, update: service.updateTrailingStop };
    case 'conditional-order': return { create: service.createConditionalOrder, update: service.updateConditionalOrder };
    case 'take-profit': return { create: service.createTakeProfit, update: service.updateTakeProfit };
  }
}

export const tradingToken = (): string => currentTradingToken();
