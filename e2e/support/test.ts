import { test as base } from '@playwright/test';
import { followRunnerClock } from './clock';

// Every browser spec takes `test` from here, so no page reads a clock the test did not give it: the
// runner's by default, sim's once the context is routed to a sim.
export * from '@playwright/test';
export const test = base.extend<{ runnerClock: void }>({
  runnerClock: [
    async ({ context }, use) => {
      await followRunnerClock(context);
      await use();
    },
    { auto: true },
  ],
});
