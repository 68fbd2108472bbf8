// Adds up the JUnit reports of every runner and prints "N passed, N failed[, N skipped]".
// A step that could not run at all (setup, build) or a runner that died without reporting counts as one
// failure. Tests that passed only on their retry are named above the last line.
import { readdirSync, readFileSync, existsSync } from 'node:fs';
import { join } from 'node:path';

const dir = process.argv[2];
let passed = 0, failed = 0, skipped = 0;
const flaky = [];
const files = existsSync(dir) ? readdirSync(dir) : [];

for (const name of files) {
  if (!name.endsWith('.xml')) continue;
  const xml = readFileSync(join(dir, name), 'utf8');
  const cases = xml.match(/<testcase\b[\s\S]*?(?:\/>|<\/testcase>)/g) ?? [];
  for (const c of cases) {
    const head = c.slice(0, c.indexOf('>') + 1);
    if (/<(failure|error)\b/.test(c)) failed++;
    else if (/<skipped\b/.test(c) || /status="(notrun|disabled)"/.test(head)) skipped++;
    else passed++;
  }
}

// Playwright's JSON report: suites nest; each spec's tests carry "flaky" when a retry passed.
function collectFlaky(suite, file) {
  for (const spec of suite.specs ?? []) {
    for (const t of spec.tests ?? []) {
      if (t.status === 'flaky') flaky.push(`${spec.file ?? file} › ${spec.title}${t.projectName ? ` [${t.projectName}]` : ''}`);
    }
  }
  for (const child of suite.suites ?? []) collectFlaky(child, suite.file ?? file);
}
for (const name of files) {
  if (!name.endsWith('.json')) continue;
  try {
    const report = JSON.parse(readFileSync(join(dir, name), 'utf8'));
    for (const s of report.suites ?? []) collectFlaky(s, s.file);
  } catch {
    console.log(`unreadable report: ${name}`);
  }
}

const stepsFile = join(dir, 'failed-steps.txt');
if (existsSync(stepsFile)) {
  const steps = readFileSync(stepsFile, 'utf8').split('\n').filter(Boolean);
  for (const s of steps) console.log(`failed step: ${s}`);
  failed += steps.length;
}
if (flaky.length) console.log(`${flaky.length} flaky: ${flaky.join('; ')}`);
console.log(`${passed} passed, ${failed} failed` + (skipped ? `, ${skipped} skipped` : ''));
process.exit(failed > 0 || passed === 0 ? 1 : 0);
