// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, writeFileSync, readFileSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const here = join(process.cwd(), 'scripts');

function runRunner(results: string, script: string): void {
  execFileSync('bash', ['-c', `source "${join(here, 'runner.sh')}"; run_runner fake "$VANTREL_RESULTS/fake.xml" bash -c '${script}'`], {
    env: { ...process.env, VANTREL_RESULTS: results },
    stdio: 'ignore',
  });
}

function summarize(results: string): { lines: string[]; status: number | null } {
  const r = spawnSync('node', [join(here, 'summarize.mjs'), results], { encoding: 'utf8' });
  return { lines: r.stdout.trim().split('\n'), status: r.status };
}

const passing = '<testsuites><testsuite><testcase name="a"/><testcase name="b"></testcase></testsuite></testsuites>';
const failing = '<testsuites><testsuite><testcase name="a"><failure/></testcase></testsuite></testsuites>';

describe('a runner that dies is a failed step', () => {
  it.each([
    ['died before writing its report', 'exit 3', null, 'fake wrote no report (exit code 3)'],
    ['exited 0 without a report', 'exit 0', null, 'fake wrote no report (exit code 0)'],
    ['crashed after reporting only passes', 'exit 139', passing, 'fake exited with code 139 but reported no failed test'],
  ])('%s', (_what, script, report, step) => {
    const results = mkdtempSync(join(tmpdir(), 'results-'));
    if (report) writeFileSync(join(results, 'fake.xml'), report);
    runRunner(results, script);
    expect(readFileSync(join(results, 'failed-steps.txt'), 'utf8').trim()).toBe(step);
    const { lines, status } = summarize(results);
    expect(lines.at(-1)).toBe(report ? '2 passed, 1 failed' : '0 passed, 1 failed');
    expect(status).toBe(1);
  });

  it.each([
    ['passes', 'exit 0', passing],
    ['reports its failures', 'exit 1', failing],
  ])('a runner that %s adds no step', (_what, script, report) => {
    const results = mkdtempSync(join(tmpdir(), 'results-'));
    writeFileSync(join(results, 'fake.xml'), report);
    runRunner(results, script);
    expect(existsSync(join(results, 'failed-steps.txt'))).toBe(false);
  });
});

describe('summary', () => {
  it('names the tests that passed only on their retry above the last line', () => {
    const results = mkdtempSync(join(tmpdir(), 'results-'));
    writeFileSync(join(results, 'pw.xml'), passing);
    writeFileSync(join(results, 'pw.json'), JSON.stringify({
      suites: [{ file: 'a.spec.ts', specs: [], suites: [{ title: 'group', specs: [
        { title: 'steady', file: 'a.spec.ts', tests: [{ status: 'expected', projectName: 'browser' }] },
        { title: 'wobbly', file: 'a.spec.ts', tests: [{ status: 'flaky', projectName: 'browser' }] },
      ] }] }],
    }));
    const { lines, status } = summarize(results);
    expect(lines).toEqual(['1 flaky: a.spec.ts › wobbly [browser]', '2 passed, 0 failed']);
    expect(status).toBe(0);
  });
});
