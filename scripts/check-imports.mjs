#!/usr/bin/env node
// Checks the import rules of ui/ (.dependency-cruiser.cjs) and writes one JUnit test case per rule, so the
// test run's summary counts them. Usage: node scripts/check-imports.mjs [report.xml]
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
process.chdir(root);
const report = process.argv[2] ?? join(process.env.VANTREL_RESULTS ?? join(root, 'build', 'test-results'), 'imports.xml');
const configFile = join(root, '.dependency-cruiser.cjs');

const escapeXml = (s) => String(s).replace(/[<>&"]/g, (c) => ({ '<': '&lt;', '>': '&gt;', '&': '&amp;', '"': '&quot;' })[c]);

function writeReport(cases) {
  const failures = cases.filter((c) => c.failure).length;
  const body = cases
    .map((c) => `  <testcase classname="imports" name="${escapeXml(c.name)}">` +
      (c.failure ? `<failure message="${escapeXml(c.failure.split('\n')[0])}">${escapeXml(c.failure)}</failure>` : '') +
      '</testcase>')
    .join('\n');
  mkdirSync(dirname(report), { recursive: true });
  writeFileSync(report, `<?xml version="1.0" encoding="UTF-8"?>\n<testsuites>\n<testsuite name="imports" tests="${cases.length}" failures="${failures}">\n${body}\n</testsuite>\n</testsuites>\n`);
  return failures;
}

let cases;
try {
  const { cruise } = await import('dependency-cruiser');
  const { default: extractDepcruiseOptions } = await import('dependency-cruiser/config-utl/extract-depcruise-options');
  const { default: extractTSConfig } = await import('dependency-cruiser/config-utl/extract-ts-config');
  const config = createRequire(import.meta.url)(configFile);
  const options = await extractDepcruiseOptions(configFile);
  const result = await cruise(['ui'], { ...options, validate: true }, {}, {
    tsConfig: extractTSConfig(join(root, config.options.tsConfig.fileName)),
  });
  const violations = result.output.summary.violations;
  cases = config.forbidden.map((rule) => {
    const broken = violations.filter((v) => v.rule.name === rule.name);
    const lines = broken.map((v) => (v.cycle ? `${v.from} → ${v.cycle.map((c) => c.name ?? c).join(' → ')}` : `${v.from} → ${v.to}`));
    return { name: rule.name, failure: lines.length ? `${lines.length} import(s) break "${rule.name}": ${rule.comment ?? ''}\n${lines.join('\n')}` : null };
  });
  cases.push({ name: 'modules-cruised', failure: result.output.summary.totalCruised > 0 ? null : 'no module under ui/ was read' });
} catch (error) {
  cases = [{ name: 'import rules could run', failure: String(error?.stack ?? error) }];
}

// Browser specs take `test` from e2e/support/test.ts, which gives every page the clock the test means.
{
  const dir = join(root, 'e2e', 'browser');
  const bare = readdirSync(dir)
    .filter((f) => f.endsWith('.ts'))
    .filter((f) => /^import\s+(?!type\b)[^;]*from\s+'@playwright\/test'/m.test(readFileSync(join(dir, f), 'utf8')));
  cases.push({
    name: 'browser specs use the pinned clock',
    failure: bare.length ? `import test and expect from '../support/test', not '@playwright/test':\n${bare.join('\n')}` : null,
  });
}

const failures = writeReport(cases);
for (const c of cases) console.log(c.failure ? `imports: FAIL ${c.failure}` : `imports: ok   ${c.name}`);
process.exit(failures ? 1 : 0);
