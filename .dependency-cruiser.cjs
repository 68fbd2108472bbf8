// Which way imports may point inside ui/. Checked by scripts/check-imports.mjs in the test run.
//   app/        the composition: root, route table, layout, pages, windows   (imports anything)
//   subsystems  session, stream, market, trading, workspace, ...              (import the kit and each other)
//   shell/      the kit: controls, overlays, format, theme, host bridge, ...  (imports only itself)
const TESTS = '(\\.test\\.ts|\\.test-view\\.svelte|\\.test\\.svelte)$|^ui/test-support/|/testing/|^ui/shell/host/testBridge\\.ts$|^ui/session/pin/testDom\\.ts$';

module.exports = {
  forbidden: [
    {
      name: 'kit-imports-only-the-kit',
      comment: 'ui/shell/ is the bottom layer: every subsystem may import it, it imports none of them (its tests may use ui/test-support/).',
      severity: 'error',
      from: { path: '^ui/shell/' },
      to: { path: '^ui/', pathNot: '^ui/(shell|test-support)/' },
    },
    {
      name: 'only-main-imports-app',
      comment: 'ui/app/ composes the subsystems; nothing below it imports it back.',
      severity: 'error',
      from: { path: '^ui/', pathNot: '^ui/(app/|main\\.ts$)' },
      to: { path: '^ui/app/' },
    },
    {
      name: 'no-cycles',
      severity: 'error',
      from: { path: '^ui/' },
      to: { circular: true },
    },
    {
      name: 'product-code-imports-no-tests',
      comment: 'Tests, test views and test support are for the test run only.',
      severity: 'error',
      from: { path: '^ui/', pathNot: TESTS },
      to: { path: TESTS },
    },
  ],
  options: {
    includeOnly: '^ui/',
    exclude: { path: '^ui/dist/' },
    doNotFollow: { path: 'node_modules' },
    tsConfig: { fileName: 'tsconfig.json' },
    tsPreCompilationDeps: true,
    enhancedResolveOptions: { extensions: ['.ts', '.js', '.svelte', '.mjs'], conditionNames: ['import', 'svelte', 'browser', 'default'] },
  },
};
