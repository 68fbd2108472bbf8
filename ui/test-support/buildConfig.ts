// Stands in for the shell's config module in unit tests: Vitest has no build plug-in for the
// "virtual:vantrel-build" settings, so the sandbox profile is read from the settings file here.
// Use in a test file with:  vi.mock('<path to>/shell/config', () => import('<path to>/test-support/buildConfig'));
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

const file = JSON.parse(readFileSync(join(process.cwd(), 'config', 'build-settings.json'), 'utf8'));
const sandbox = file.profiles.sandbox as Record<string, string> & { contact: Record<string, string> };

export { REFRESH_TOKEN_KEY, TRADE_REFRESH_TOKEN_KEY } from '../shell/config/tokens';

export const ENDPOINT_CONFIG = Object.freeze({
  API_BASE_URL: sandbox.apiBaseUrl,
  CHART_BASE_URL: sandbox.chartBaseUrl,
  CHART_API_BASE_URL: sandbox.chartApiBaseUrl,
  UPDATE_URL: sandbox.updateUrl,
  SOCKET_BASE_URL: sandbox.socketBaseUrl,
});
export const APP_VERSION = '1.0.0';
export const BUILD_REVISION = '16f036a.2026-06-26';
export const BUILD_PROFILE = 'sandbox';
export const BUILD_TARGET = 'browser';
export const CIPHER_PASSPHRASE = sandbox.passphrase;
export const CONTACT_INFO = Object.freeze({ ...sandbox.contact });
export const resolveSocketBase = (value: string) => value;
