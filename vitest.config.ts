import { defineConfig } from 'vitest/config';
import { svelte } from '@sveltejs/vite-plugin-svelte';
import { availableParallelism } from 'node:os';
import { vantrelBuild } from './ui/vite.config.js';

// Unit tests live beside their modules as *.test.ts under ui/ (and sim-backed ones too).

// Tests whose modules, all the way down, touch no page (no window, document, storage, events or
// components) skip building a DOM for their file. Any other file, and every new one, gets jsdom.
const NO_DOM = [
  'ui/about/about.test.ts',
  'ui/analytics/broker/brokerRules.test.ts',
  'ui/analytics/chart/minMax.test.ts',
  'ui/analytics/chart/miniChart.test.ts',
  'ui/analytics/pivot/pivotRules.test.ts',
  'ui/analytics/trend/trendRules.test.ts',
  'ui/app/layout/connections.test.ts',
  'ui/app/root/restore.test.ts',
  'ui/market/badges/badges.test.ts',
  'ui/market/ladder/ladder.test.ts',
  'ui/market/orderbook/cellName.test.ts',
  'ui/market/orderbook/merge.test.ts',
  'ui/market/orderbook/widget.test.ts',
  'ui/portfolio/exercise/figures.test.ts',
  'ui/portfolio/exercise/rules.test.ts',
  'ui/portfolio/history/realizedList.test.ts',
  'ui/portfolio/page/totals.test.ts',
  'ui/session/login/countdown.test.ts',
  'ui/session/login/otpBoxes.test.ts',
  'ui/session/login/passwordRules.test.ts',
  'ui/session/login/signIn.test.ts',
  'ui/shell/busy/busy.test.ts',
  'ui/shell/controls/virtualList.test.ts',
  'ui/shell/format/date.test.ts',
  'ui/shell/format/number.test.ts',
  'ui/shell/format/translate.test.ts',
  'ui/shell/store/pager.svelte.test.ts',
  'ui/shell/toast/toastStore.test.ts',
  'ui/shell/widget/widgetWiring.test.ts',
  'ui/stream/parse/frame.test.ts',
  'ui/stream/parse/parsers.test.ts',
  'ui/workspace/geometry.test.ts',
];
export default defineConfig({
  plugins: [vantrelBuild({ target: 'browser' }), svelte()],
  resolve: { conditions: ['browser'] },
  test: {
    setupFiles: [],
    // Tests that load views on demand transform them on first use; a loaded 2-core machine needs the room.
    testTimeout: 15_000,
    // One worker per core, not one fewer: the main process mostly waits, so on a 2-core machine the
    // default of a single worker leaves a core idle and doubles the run.
    maxWorkers: availableParallelism(),
    // Worker threads start a file's environment faster than child processes (on two cores 110 s against 135 s).
    pool: 'threads',
    projects: [
      { extends: true, test: { name: 'dom', include: ['ui/**/*.test.ts', 'scripts/**/*.test.ts'], exclude: NO_DOM, environment: 'jsdom' } },
      { extends: true, test: { name: 'no-dom', include: NO_DOM, environment: 'node' } },
    ],
  },
});
