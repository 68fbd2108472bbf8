#!/usr/bin/env node
// Builds the UI twice from one source: ui/dist/host (embedded by the host) and ui/dist/browser (served to
// plain browsers by the sandbox broker). The build-settings profile comes from VANTREL_PROFILE ("sandbox").
import { build } from 'vite';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const profile = process.env.VANTREL_PROFILE || 'sandbox';
process.env.VANTREL_PROFILE = profile;

for (const target of ['host', 'browser']) {
  const started = Date.now();
  await build({
    configFile: join(root, 'ui', 'vite.config.ts'),
    mode: target,
  });
  console.log(`build-ui: ${target} build (${profile}) in ui/dist/${target}, ${Date.now() - started} ms`);
}
