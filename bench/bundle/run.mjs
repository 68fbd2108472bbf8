#!/usr/bin/env node
// Prints the script and stylesheet bytes of both UI builds, raw and after Brotli, beside the figures of the
// reference build (JS 1,471,153 B, CSS 130,488 B), as ratios. Run after `node scripts/build-ui.mjs`.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, constants } from 'node:zlib';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const REFERENCE = { js: 1_471_153, css: 130_488 };

function filesUnder(dir) {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    return statSync(path).isDirectory() ? filesUnder(path) : [path];
  });
}

const brotli = (bytes) =>
  brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length } }).length;

/** The files the page's first screen loads: those named in index.html. */
function firstScreen(dist) {
  const html = readFileSync(join(dist, 'index.html'), 'utf8');
  return new Set([...html.matchAll(/(?:src|href)="\/([^"]+\.(?:js|css))"/g)].map((m) => join(dist, m[1])));
}

const fmt = (n) => n.toLocaleString('en-US');
const ratio = (a, b) => (a / b).toFixed(3);
let missing = false;

for (const target of ['host', 'browser']) {
  const dist = join(root, 'ui', 'dist', target);
  let files;
  try {
    files = filesUnder(dist);
  } catch {
    console.log(`${target}: no build in ${relative(root, dist)} (run node scripts/build-ui.mjs)`);
    missing = true;
    continue;
  }
  const first = firstScreen(dist);
  const totals = { js: { raw: 0, br: 0, firstRaw: 0, firstBr: 0, files: 0 }, css: { raw: 0, br: 0, firstRaw: 0, firstBr: 0, files: 0 } };
  for (const file of files) {
    const kind = file.endsWith('.js') ? 'js' : file.endsWith('.css') ? 'css' : null;
    if (!kind) continue;
    const bytes = readFileSync(file);
    const br = brotli(bytes);
    const t = totals[kind];
    t.files += 1;
    t.raw += bytes.length;
    t.br += br;
    if (first.has(file)) {
      t.firstRaw += bytes.length;
      t.firstBr += br;
    }
  }
  console.log(`${target} build (${relative(root, dist)})`);
  for (const kind of ['js', 'css']) {
    const t = totals[kind];
    console.log(
      `  ${kind.toUpperCase().padEnd(3)} ${String(t.files).padStart(2)} file(s): raw ${fmt(t.raw).padStart(11)} B, brotli ${fmt(t.br).padStart(9)} B;` +
        ` first screen raw ${fmt(t.firstRaw).padStart(11)} B, brotli ${fmt(t.firstBr).padStart(9)} B;` +
        ` reference ${fmt(REFERENCE[kind])} B; raw/reference ${ratio(t.raw, REFERENCE[kind])},` +
        ` first-screen/reference ${ratio(t.firstRaw, REFERENCE[kind])}, brotli/reference ${ratio(t.br, REFERENCE[kind])}`,
    );
  }
}
process.exitCode = missing ? 1 : 0;
