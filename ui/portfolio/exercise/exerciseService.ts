import { apiRequest, type ApiResult } from '../../session/api/apiRequest';
import { currentTradingToken, noTradeSession, type TradingToken } from '../../trading/shared/tradingAuth';
import type { Exercise } from './types';

/** Exercise offers of rights and warrants; every call carries the trading token. */
export function createExerciseService(token: TradingToken = currentTradingToken) {
  return {
    async getExercise(code: string, abortSignal?: AbortSignal): Promise<ApiResult<Exercise>> {
      const auth = token();
      if (!auth) return noTradeSession<Exercise>();
      return apiRequest<Exercise>({ url: '/portfolio/exercise', queries: { code }, auth, abortSignal });
    },
  };
}

export type ExerciseService = ReturnType<typeof createExerciseService>;
export const exerciseService: ExerciseService = createExerciseService();
