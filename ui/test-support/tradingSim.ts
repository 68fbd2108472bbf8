import { afterAll, beforeAll, beforeEach, expect } from 'vitest';
import { setApiBaseUrl } from '../session/api/apiRequest';
import { encryptPassword } from '../session/crypto/encryptPassword';
import { identityService } from '../session/identity/identityService';
import { sessionStore } from '../session/sessionStore';
import { CIPHER_PASSPHRASE } from '../shell/config';
import { DEMO_USER, startSim, type RunningSim } from './sim';

/** Signs the demo user in against the sim the API points at; the test fails if sim refuses. */
export async function loginDemoUser() {
  const login = await identityService.login({ username: DEMO_USER.username, password: encryptPassword(DEMO_USER.password, CIPHER_PASSPHRASE) });
  expect(login.success, login.message).toBe(true);
  return login;
}

export interface TradingSim {
  readonly sim: RunningSim;
  /** The demo user's trading token of the current test. */
  readonly tradeToken: string;
}

/**
 * sim for one file of tests: started once with `args` and the API pointed at it; before each test it is reset
 * and the demo user signed in, to trading too.
 */
export function useTradingSim(args: string[] = []): TradingSim {
  let sim: RunningSim | undefined;
  let tradeToken = '';
  beforeAll(async () => {
    sim = await startSim(args);
    setApiBaseUrl(sim.apiUrl);
  }, 60_000);
  afterAll(async () => {
    setApiBaseUrl(null);
    await sim?.stop();
  });
  beforeEach(async () => {
    await sim!.reset();
    const login = await loginDemoUser();
    sessionStore.setAuth(login.data!);
    const trade = await identityService.loginTrade({ pin: DEMO_USER.pin });
    expect(trade.success, trade.message).toBe(true);
    tradeToken = trade.data!.token.accessToken;
  });
  return {
    get sim() {
      return sim!;
    },
    get tradeToken() {
      return tradeToken;
    },
  };
}
