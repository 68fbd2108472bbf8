import { defineConfig } from '@playwright/test';
import { availableParallelism } from 'node:os';
import { fileURLToPath } from 'node:url';
import { SHELL_CHROMIUM } from './support/browsers';

const root = fileURLToPath(new URL('..', import.meta.url));

// Browser tests in Debian's Chromium (support/browsers.ts says which of its two programs); host tests drive the
// real binary under Xvfb.
export default defineConfig({
  testDir: '.',
  timeout: 60_000,
  // A loaded two-core machine can take longer than the default 5 s to draw a view fetched on demand.
  expect: { timeout: 10_000 },
  // Real windows under a loaded display can miss a beat; CI gives each test one more try, reported as flaky.
  retries: process.env.CI ? 1 : 0,
  outputDir: `${root}build/playwright-output`,
  // A worker per core, two at least and six at most: on two cores a third worker made the run slower (every
  // test waited longer for the same two cores), and past six the shared display and disk slow them instead.
  // Host tests run one at a time (test.sh says why).
  workers: Math.min(6, Math.max(2, availableParallelism())),
  reporter: [['list'], ['junit', { outputFile: process.env.PLAYWRIGHT_JUNIT_OUTPUT_NAME ?? `${root}build/test-results/playwright.xml` }]],
  use: {
    launchOptions: SHELL_CHROMIUM,
  },
  projects: [
    { name: 'browser', testMatch: 'browser/**/*.spec.ts' },
    { name: 'host', testMatch: 'host/**/*.spec.ts' },
  ],
});
