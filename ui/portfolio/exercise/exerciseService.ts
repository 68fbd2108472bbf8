import { apiRequest, type ApiResult } from '../../session/api/apiRequest';
import { currentTradingToken, noTradeSession, type TradingToken } from '../../trading/shared/tradingAuth';
import type { Exercise, ExerciseAmendRequest, ExerciseRequest } from './types';

/** Exercise offers of rights and warrants and the requests on them; every call carries the trading token. */
export function createExerciseService(token: TradingToken = currentTradingToken) {
  return {
    async getExercise(code: string, abortSignal?: AbortSignal): Promise<ApiResult<Exercise>> {
      const auth = token();
      if (!auth) return noTradeSession<Exercise>();
      return apiRequest<Exercise>({ url: '/portfolio/exercise', queries: { code }, auth, abortSignal });
    },
    async createExercise(body: ExerciseRequest, abortSignal?: AbortSignal): Promise<ApiResult<unknown>> {
      const auth = token();
      if (!auth) return noTradeSession();
      return apiRequest({ url: '/portfolio/exercise', method: 'post', payload: body, auth, abortSignal });
    },
    async updateExercise(id: number, body: ExerciseAmendRequest, abortSignal?: AbortSignal): Promise<ApiResult<unknown>> {
      const auth = token();
      if (!auth) return noTradeSession();
      return apiRequest({ url: `/portfolio/exercise/${encodeURIComponent(String(id))}`, method: 'put', payload: body, auth, abortSignal });
    },
  };
}

export type ExerciseService = ReturnType<typeof createExerciseService>;
export const exerciseService: ExerciseService = createExerciseService();
