import type { BrowserContext } from '@playwright/test';
import type { Sim } from './sim';

/** The sandbox API address compiled into the builds. */
export const SANDBOX_API_ORIGIN = 'http://127.0.0.1:4000';

/**
 * While the browser build calls the fixed sandbox address rather than its own origin, its API calls
 * are carried to the test's own sim (on a free port), so tests never share a broker.
 */
export async function routeSandboxApi(context: BrowserContext, sim: Sim): Promise<void> {
  if (sim.port === 4000) return;
  await context.route(`${SANDBOX_API_ORIGIN}/api/**`, async (route) => {
    const request = route.request();
    const response = await route.fetch({ url: sim.baseUrl + request.url().slice(SANDBOX_API_ORIGIN.length) });
    const origin = (await request.headerValue('origin')) ?? sim.baseUrl;
    await route.fulfill({ response, headers: { ...response.headers(), 'access-control-allow-origin': origin } });
  });
}
