#!/usr/bin/env node
// Checks the UI's class names against the built stylesheet: every "dai-" class must be one the CSS defines
// (a typo or a class assembled at run time gets no style), and no daisyUI class may be named without the
// prefix (the kit is configured with "dai-", so a bare "btn" is silently unstyled).
// Run after `node scripts/build-ui.mjs`. Writes a JUnit report into $VANTREL_RESULTS when it is set and
// exits non-zero on any finding.
//   node scripts/check-ui-classes.mjs [--css <file.css>] [--ui <folder>]
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parse } from 'svelte/compiler';
import ts from 'typescript';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && args[i + 1] ? args[i + 1] : fallback;
};
const PREFIX = 'dai-';
const uiDir = option('--ui', join(root, 'ui'));
const cssDir = join(root, 'ui', 'dist', 'browser', 'assets');
const started = Date.now();

/** Class names a stylesheet defines, unescaped ("hover:dai-btn-active", "w-[22rem]"). */
function classesOf(css) {
  const names = new Set();
  // Strings first: data URLs hold parentheses.
  const stripped = css
    .replace(/\/\*[\s\S]*?\*\//g, '')
    .replace(/"(?:\\.|[^"\\])*"|'(?:\\.|[^'\\])*'/g, '""')
    .replace(/url\([^)]*\)/g, '');
  for (const m of stripped.matchAll(/\.((?:\\[0-9a-fA-F]{1,6}\s?|\\.|[\w-])+)/g)) {
    if (/^\d/.test(m[1])) continue; // a number such as .25rem
    names.add(
      m[1].replace(/\\([0-9a-fA-F]{1,6})\s?|\\(.)/g, (_, hex, ch) => (hex ? String.fromCodePoint(parseInt(hex, 16)) : ch)),
    );
  }
  return names;
}

/** Every class daisyUI can generate, without the prefix, read from the package's own component sheets. */
function daisyNames() {
  const base = join(root, 'node_modules', 'daisyui');
  const names = new Set();
  for (const sub of ['components', 'utilities']) {
    for (const f of readdirSync(join(base, sub))) {
      if (!f.endsWith('.css')) continue;
      // Layer names (@layer daisyui.l1.l2) are not classes.
      const css = readFileSync(join(base, sub, f), 'utf8').replace(/@layer\s+[\w.,\s-]+[{;]/g, '{');
      for (const n of classesOf(css)) names.add(n);
    }
  }
  // Selectors daisyUI leaves unprefixed (third-party widgets, prose) and generic state words.
  for (const n of [...names]) {
    if (/^(rdp|pika|vc|is|react)-|^(prose|has-event|pick-whole-week|disabled)$/.test(n)) names.delete(n);
  }
  return names;
}

// Views loaded on demand bring stylesheets of their own, so the kit's classes may sit in any of them.
function cssFiles() {
  const given = option('--css', '');
  if (given) return [given];
  if (!existsSync(cssDir)) return [];
  return readdirSync(cssDir).filter((f) => f.endsWith('.css')).sort().map((f) => join(cssDir, f));
}

function sourceFiles(dir, out = []) {
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    if (['dist', 'node_modules', 'test-support', 'assets'].includes(entry.name)) continue;
    const path = join(dir, entry.name);
    if (entry.isDirectory()) sourceFiles(path, out);
    else if (/\.(svelte|ts)$/.test(entry.name) && !/\.(test|d)\.ts$/.test(entry.name)) out.push(path);
  }
  return out;
}

// What a class token can look like outside a class attribute: lower case, Tailwind punctuation.
const TOKEN = /^[a-z0-9_\-:[\]/.%#!@()*&>=,+~'"]+$/;
// Tailwind variants ("hover:", "md:", "min-[1120px]:", "group-hover:"); "lucide:badge" is an icon key.
const VARIANT =
  /^(!?)(hover|focus|focus-within|focus-visible|active|visited|disabled|enabled|checked|invalid|required|open|empty|first|last|only|odd|even|placeholder|before|after|selection|marker|file|dark|motion-safe|motion-reduce|print|sm|md|lg|xl|2xl|[*]|(min|max|group|peer|aria|data|has|not|in|supports|nth)-[^:]*)$/;
/** The class itself, without variants ("hover:", "md:") or the important mark. */
function baseClass(token) {
  let depth = 0;
  let cut = 0;
  for (let i = 0; i < token.length; i++) {
    if (token[i] === '[') depth++;
    else if (token[i] === ']') depth--;
    else if (token[i] === ':' && depth === 0) cut = i + 1;
  }
  return token.slice(cut).replace(/^!|!$/g, '');
}

const cssPaths = cssFiles();
const cssPath = cssPaths.length ? cssPaths.join(', ') : '';
const findings = { undefined: [], bare: [] };
let scanned = 0;

if (cssPath) {
  const defined = classesOf(cssPaths.map((f) => readFileSync(f, 'utf8')).join('\n'));
  const daisy = daisyNames();
  if (daisy.size < 100) throw new Error(`only ${daisy.size} daisyUI classes found under node_modules/daisyui`);
  // Names that Tailwind defines itself unprefixed ("table", "collapse") are its utilities, not the kit's.
  const isBare = (name) => daisy.has(name) && !defined.has(name);

  /**
   * Checks the tokens of one string. In a class context (a class attribute, a class: directive) every
   * token is a class. Elsewhere a string counts only when it reads as a class list, and a lone bare word
   * ("input", "menu") is taken for data, not a class.
   * `open` says whether the first or last token runs into an interpolation (and so is only a fragment).
   */
  function check(text, file, line, strict, open = { start: false, end: false }) {
    const tokens = text.split(/\s+/);
    const last = tokens.length - 1;
    const list = tokens.filter(Boolean);
    if (!list.length) return;
    const variantsOk = (t) => t.split(':').slice(0, -1).every((v) => VARIANT.test(v));
    if (!strict && !list.every((t) => TOKEN.test(t) && variantsOk(t))) return;
    // A sentence of plain words ("please input your pin") is text; a class list has Tailwind-shaped tokens.
    const classList = strict || (list.length > 1 && list.some((t) => /[-:[]/.test(t)));
    tokens.forEach((token, i) => {
      if (!token) return;
      if ((i === 0 && open.start) || (i === last && open.end)) return;
      const name = baseClass(token);
      if (name.startsWith(PREFIX)) {
        if (!defined.has(token) && !defined.has(name)) findings.undefined.push({ file, line, token });
      } else if (isBare(name) && (classList || name.includes('-'))) {
        findings.bare.push({ file, line, token });
      }
    });
  }

  const lineAt = (src, offset) => src.slice(0, offset).split('\n').length;

  function scanSvelte(file, src) {
    let ast;
    try {
      ast = parse(src, { modern: true });
    } catch (e) {
      findings.undefined.push({ file, line: e.start?.line ?? 1, token: `(cannot parse: ${e.message})` });
      return;
    }
    const seen = new Set();
    const walk = (node, strict) => {
      if (!node || typeof node !== 'object' || seen.has(node)) return;
      seen.add(node);
      if (Array.isArray(node)) return node.forEach((n) => walk(n, strict));
      const line = () => lineAt(src, node.start ?? 0);
      switch (node.type) {
        case 'Attribute':
          // class, and the class props of the kit's views (classValue, classItem, classContent ...).
          walk(node.value, /^class([A-Z]\w*)?$/.test(node.name));
          return;
        case 'ClassDirective':
          check(node.name, file, line(), true);
          walk(node.expression, false);
          return;
        case 'Text':
          if (strict) check(node.data, file, line(), true);
          return;
        case 'Literal':
          if (typeof node.value === 'string') check(node.value, file, line(), strict);
          return;
        case 'TemplateLiteral':
          node.quasis.forEach((q, i) => {
            const text = q.value.cooked ?? q.value.raw;
            check(text, file, lineAt(src, q.start ?? node.start ?? 0), strict, {
              start: i > 0 && !/^\s/.test(text),
              end: i < node.quasis.length - 1 && !/\s$/.test(text),
            });
          });
          node.expressions.forEach((e) => walk(e, strict));
          return;
        case 'ImportDeclaration':
        case 'ExportAllDeclaration':
        case 'TSTypeAnnotation':
        case 'TSLiteralType':
          return;
      }
      for (const [key, value] of Object.entries(node)) {
        if (key === 'metadata' || key === 'css' || key === 'comments' || key === 'loc' || key === 'name_loc') continue;
        if (value && typeof value === 'object') walk(value, strict);
      }
    };
    walk(ast.fragment, false);
    walk(ast.instance, false);
    walk(ast.module, false);
  }

  function scanTs(file, src) {
    const sf = ts.createSourceFile(file, src, ts.ScriptTarget.Latest, false, ts.ScriptKind.TS);
    const visit = (node) => {
      if (ts.isImportDeclaration(node) || ts.isExportDeclaration(node) || ts.isLiteralTypeNode(node)) return;
      const line = () => sf.getLineAndCharacterOfPosition(node.getStart(sf)).line + 1;
      if (ts.isStringLiteral(node) || ts.isNoSubstitutionTemplateLiteral(node)) {
        check(node.text, file, line(), false);
      } else if (ts.isTemplateExpression(node)) {
        const parts = [node.head, ...node.templateSpans.map((s) => s.literal)];
        parts.forEach((p, i) =>
          check(p.text, file, line(), false, {
            start: i > 0 && !/^\s/.test(p.text),
            end: i < parts.length - 1 && !/\s$/.test(p.text),
          }),
        );
      }
      ts.forEachChild(node, visit);
    };
    visit(sf);
  }

  for (const path of sourceFiles(uiDir)) {
    const src = readFileSync(path, 'utf8');
    const file = relative(root, path);
    scanned++;
    if (path.endsWith('.svelte')) scanSvelte(file, src);
    else scanTs(file, src);
  }
}

const seconds = ((Date.now() - started) / 1000).toFixed(3);
const lines = (list) => list.map((f) => `${f.file}:${f.line}: ${f.token}`).join('\n');
const cases = [
  {
    name: `every "${PREFIX}" class in ui/ is defined by the built stylesheet`,
    failure: !cssPath
      ? 'no built stylesheet under ui/dist/browser/assets: run node scripts/build-ui.mjs first'
      : findings.undefined.length
        ? `classes the stylesheet does not define:\n${lines(findings.undefined)}`
        : '',
  },
  {
    name: `ui/ names no daisyUI class without the "${PREFIX}" prefix`,
    failure: !cssPath
      ? 'no built stylesheet to check against'
      : findings.bare.length
        ? `daisyUI classes without the prefix (write ${PREFIX}<name>):\n${lines(findings.bare)}`
        : '',
  },
];

const esc = (s) => s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
const failures = cases.filter((c) => c.failure).length;
const xml =
  `<?xml version="1.0" encoding="UTF-8"?>\n` +
  `<testsuites name="ui-classes" tests="${cases.length}" failures="${failures}" time="${seconds}">\n` +
  `  <testsuite name="ui-classes" tests="${cases.length}" failures="${failures}" errors="0" time="${seconds}">\n` +
  cases
    .map(
      (c) =>
        `    <testcase classname="ui-classes" name="${esc(c.name)}" time="${seconds}">` +
        (c.failure ? `\n      <failure message="${esc(c.failure.split('\n')[0])}">${esc(c.failure)}</failure>\n    ` : '') +
        `</testcase>`,
    )
    .join('\n') +
  `\n  </testsuite>\n</testsuites>\n`;

const resultsDir = process.env.VANTREL_RESULTS;
if (resultsDir) {
  mkdirSync(resultsDir, { recursive: true });
  writeFileSync(join(resultsDir, 'ui-classes.xml'), xml);
}
for (const c of cases) {
  console.log(`${c.failure ? 'FAIL' : 'ok'}  ${c.name}`);
  if (c.failure) console.log(c.failure.replace(/^/gm, '      '));
}
console.log(`check-ui-classes: ${scanned} files in ${seconds} s against ${cssPaths.length ? cssPaths.map((f) => relative(root, f)).join(', ') : '(no stylesheet)'}`);
process.exit(failures ? 1 : 0);
