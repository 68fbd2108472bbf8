// Adds up the JUnit reports of every runner and prints "N passed, N failed[, N skipped]".
// A step that could not run at all (setup, build) counts as one failure.
import { readdirSync, readFileSync, existsSync } from 'node:fs';
import { join } from 'node:path';

const dir = process.argv[2];
let passed = 0, failed = 0, skipped = 0;

for (const name of existsSync(dir) ? readdirSync(dir) : []) {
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
const stepsFile = join(dir, 'failed-steps.txt');
if (existsSync(stepsFile)) {
  const steps = readFileSync(stepsFile, 'utf8').split('\n').filter(Boolean);
  for (const s of steps) console.log(`failed step: ${s}`);
  failed += steps.length;
}
console.log(`${passed} passed, ${failed} failed` + (skipped ? `, ${skipped} skipped` : ''));
process.exit(failed > 0 || passed === 0 ? 1 : 0);
