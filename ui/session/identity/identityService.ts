import { apiRequest, type ApiResult } from '../api/apiRequest';
import type {
  AuthResult,
  BondToken,
  ChangePasswordRequest,
  ForgotPasswordRequest,
  ForgotPasswordResult,
  LoginRequest,
  ResetPasswordRequest,
  TradeAuthResult,
  UserDetail,
} from './types';

/** Client of the back end's identity area: one method per endpoint, each returning `apiRequest`'s result. */
export class IdentityService {
  login(body: LoginRequest): Promise<ApiResult<AuthResult>> {
    return apiRequest({ url: '/identity/login', method: 'post', payload: body, defaultAppHeader: true });
  }

  logout(body: { refreshToken: string }): Promise<ApiResult> {
    return apiRequest({ url: '/identity/logout', method: 'post', payload: body });
  }

  /** With `login` the answer carries a new session (`AuthResult`). */
  changePassword(body: ChangePasswordRequest, login: boolean, abortSignal?: AbortSignal): Promise<ApiResult<AuthResult | undefined>> {
    return apiRequest({
      url: '/identity/change-password',
      method: 'put',
      queries: { login: login ? 'true' : 'false' },
      payload: body,
      defaultAppHeader: true,
      abortSignal,
    });
  }

  changePin(body: { pin: string; newPin: string }, abortSignal?: AbortSignal): Promise<ApiResult> {
    return apiRequest({ url: '/identity/change-pin', method: 'put', payload: body, defaultAppHeader: true, abortSignal });
  }

  refresh(body: { refreshToken: string }): Promise<ApiResult<AuthResult>> {
    return apiRequest({ url: '/identity/refresh', method: 'post', payload: body, defaultAppHeader: true });
  }

  refreshTrade(body: { refreshToken: string }): Promise<ApiResult<TradeAuthResult>> {
    return apiRequest({ url: '/identity/trade/refresh', method: 'post', payload: body, refreshUnavailable: false });
  }

  loginTrade(body: { pin: string }, abortSignal?: AbortSignal): Promise<ApiResult<TradeAuthResult>> {
    return apiRequest({ url: '/identity/trade/login', method: 'post', payload: body, refreshUnavailable: false, abortSignal });
  }

  getUserDetail(abortSignal?: AbortSignal): Promise<ApiResult<UserDetail>> {
    return apiRequest({ url: '/identity/user-detail', method: 'get', abortSignal });
  }

  /** One-time key of the market stream. */
  generateMarketToken(): Promise<ApiResult<string>> {
    return apiRequest({ url: '/identity/socket-token/market', method: 'post' });
  }

  /** One-time key of the trade stream; the bearer is the trading token. */
  generateTradeToken(tradeToken: string): Promise<ApiResult<string>> {
    return apiRequest({ url: '/identity/socket-token/trade', method: 'post', auth: tradeToken });
  }

  forgotPasswordRequest(body: ForgotPasswordRequest): Promise<ApiResult<ForgotPasswordResult>> {
    return apiRequest({ url: '/identity/forgot-password/request', method: 'post', payload: body });
  }

  validateOtp(body: { otp: string; token: string }): Promise<ApiResult> {
    return apiRequest({ url: '/identity/forgot-password/validate', method: 'post', payload: body });
  }

  resetPassword(body: ResetPasswordRequest): Promise<ApiResult> {
    return apiRequest({ url: '/identity/forgot-password/reset', method: 'post', payload: body });
  }

  generateBondToken(signal?: AbortSignal): Promise<ApiResult<BondToken>> {
    return apiRequest({ url: '/identity/bond/token', method: 'post', abortSignal: signal });
  }
}

export const identityService = new IdentityService();
