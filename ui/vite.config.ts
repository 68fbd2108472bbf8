import { createLogger, defineConfig, type Plugin } from 'vite';
import { svelte } from '@sveltejs/vite-plugin-svelte';
import tailwindcss from '@tailwindcss/vite';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const uiDir = dirname(fileURLToPath(import.meta.url));
const repoDir = join(uiDir, '..');
const require = createRequire(import.meta.url);

export type BuildTarget = 'host' | 'browser';

/** The keys of a profile that the UI needs; host-only settings stay out of the bundle. */
const UI_SETTING_KEYS = ['apiBaseUrl', 'chartBaseUrl', 'chartApiBaseUrl', 'updateUrl', 'socketBaseUrl', 'passphrase', 'buildRev'] as const;

export interface UiBuildSettings {
  profile: string;
  target: BuildTarget;
  apiBaseUrl: string;
  chartBaseUrl: string;
  chartApiBaseUrl: string;
  updateUrl: string;
  socketBaseUrl: string;
  passphrase: string;
  buildRev: string;
  contact: Record<string, string>;
}

function gitRevision(): string {
  try {
    // Short commit and its date, e.g. "16f036a.2026-06-26".
    return execFileSync('git', ['log', '-1', '--format=%h.%cs'], { cwd: repoDir, encoding: 'utf8' }).trim() || 'unknown';
  } catch {
    return 'unknown';
  }
}

/**
 * Reads one profile of config/build-settings.json. As with CMake's -DVANTREL_SETTING_<key>, an environment
 * variable VANTREL_SETTING_<key> overrides a text setting (release secrets are given that way).
 */
export function readUiBuildSettings(profile = process.env.VANTREL_PROFILE || 'sandbox', target: BuildTarget = 'host'): UiBuildSettings {
  const file = JSON.parse(readFileSync(join(repoDir, 'config', 'build-settings.json'), 'utf8'));
  const raw = file.profiles?.[profile];
  if (!raw) throw new Error(`Unknown build-settings profile '${profile}'`);
  const pick = (key: string): string => {
    const override = process.env[`VANTREL_SETTING_${key}`];
    const value = override ?? raw[key];
    if (typeof value !== 'string') throw new Error(`Build setting '${key}' of profile '${profile}' is not a text`);
    return value;
  };
  const settings = Object.fromEntries(UI_SETTING_KEYS.map((key) => [key, pick(key)])) as Record<(typeof UI_SETTING_KEYS)[number], string>;
  const contact: Record<string, string> = {};
  for (const [key, value] of Object.entries(raw.contact ?? {})) contact[key] = process.env[`VANTREL_SETTING_contact_${key}`] ?? String(value);
  if (profile === 'release') refuseMissingReleaseSettings(settings, contact);
  return { profile, target, ...settings, buildRev: settings.buildRev || gitRevision(), contact };
}

/** A release bundle without its passphrase, or with a stand-in contact, would ship broken: stop the build. */
function refuseMissingReleaseSettings(settings: Record<string, string>, contact: Record<string, string>): void {
  if (!settings.passphrase) throw new Error(`Release build setting 'passphrase' is empty; give it as VANTREL_SETTING_passphrase`);
  const entries: Array<[string, string]> = [...Object.entries(settings), ...Object.entries(contact).map(([k, v]): [string, string] => [`contact_${k}`, v])];
  for (const [key, value] of entries) {
    if (/^[a-z]+:\/\/[^/?#]*\.invalid(?::\d+)?(?:[/?#]|$)/i.test(value)) {
      throw new Error(`Release build setting '${key}' is a stand-in on an ".invalid" host; give it as VANTREL_SETTING_${key}`);
    }
  }
}

const FONT_FILES: Array<[string, string]> = [
  ['RedditSans-Regular.woff2', '@fontsource/reddit-sans/files/reddit-sans-latin-400-normal.woff2'],
  ['RedditSans-SemiBold.woff2', '@fontsource/reddit-sans/files/reddit-sans-latin-600-normal.woff2'],
  ['RedditSans-Bold.woff2', '@fontsource/reddit-sans/files/reddit-sans-latin-700-normal.woff2'],
  ['OpenSans-Regular.woff2', '@fontsource/open-sans/files/open-sans-latin-400-normal.woff2'],
  ['OpenSans-SemiBold.woff2', '@fontsource/open-sans/files/open-sans-latin-600-normal.woff2'],
  ['OpenSans-Bold.woff2', '@fontsource/open-sans/files/open-sans-latin-700-normal.woff2'],
];

const VIRTUAL_ID = 'virtual:vantrel-build';
const RESOLVED_VIRTUAL_ID = '\0' + VIRTUAL_ID;
const ICON_PREFIX = 'virtual:lucide-icon/';

/**
 * The drawing of one Lucide icon as its node list (`[tag, attributes][]`), read from the icon's file in the
 * npm package. One small array per icon instead of one compiled component per icon; `Icon` draws them.
 */
function lucideIconNode(name: string): string {
  if (!/^[a-z0-9-]+$/.test(name)) throw new Error(`Bad icon name '${name}'`);
  // An icon's module names the drawing it stands for, which for a renamed icon is another file.
  const icons = join(dirname(require.resolve('@lucide/svelte')), 'icons');
  const drawing = /from "\.\/([a-z0-9-]+)\.svelte"/.exec(readFileSync(join(icons, `${name}.js`), 'utf8'))?.[1];
  if (!drawing) throw new Error(`No Lucide icon '${name}'`);
  const file = join(icons, `${drawing}.svelte`);
  const data = /export const __iconData = (\{.*\});/.exec(readFileSync(file, 'utf8'))?.[1];
  if (!data) throw new Error(`No icon data in ${file}`);
  return `export default ${JSON.stringify(JSON.parse(data).node)};\n`;
}

/**
 * Exposes the chosen profile to the code as the module "virtual:vantrel-build", each Lucide icon's drawing
 * as "virtual:lucide-icon/<name>", and serves the page's font files (from the npm font packages) as /fonts/*.woff2, in the dev server and in the build output.
 */
export function vantrelBuild(options: { target?: BuildTarget; profile?: string } = {}): Plugin {
  let settings: UiBuildSettings | undefined;
  const current = () => (settings ??= readUiBuildSettings(options.profile, options.target ?? 'host'));
  return {
    name: 'vantrel-build',
    resolveId(id) {
      if (id.startsWith(ICON_PREFIX)) return '\0' + id;
      return id === VIRTUAL_ID ? RESOLVED_VIRTUAL_ID : undefined;
    },
    load(id) {
      if (id.startsWith('\0' + ICON_PREFIX)) return lucideIconNode(id.slice(ICON_PREFIX.length + 1));
      if (id !== RESOLVED_VIRTUAL_ID) return undefined;
      return `export const settings = Object.freeze(${JSON.stringify(current())});\nexport default settings;\n`;
    },
    configureServer(server) {
      server.middlewares.use((req, res, next) => {
        const name = req.url?.match(/^\/fonts\/([A-Za-z-]+\.woff2)(?:\?.*)?$/)?.[1];
        const entry = FONT_FILES.find(([file]) => file === name);
        if (!entry) return next();
        res.setHeader('Content-Type', 'font/woff2');
        res.end(readFileSync(require.resolve(entry[1])));
      });
    },
    generateBundle() {
      for (const [file, source] of FONT_FILES) {
        this.emitFile({ type: 'asset', fileName: `fonts/${file}`, source: readFileSync(require.resolve(source)) });
      }
    },
  };
}

// The stylesheet's /fonts/ addresses are served by the plugin above, not by a file Vite could resolve.
function quietFontLogger(level: 'info' | 'warn') {
  const logger = createLogger(level);
  const warnOnce = logger.warnOnce.bind(logger);
  logger.warnOnce = (msg, options) => {
    if (/^\s*\/fonts\/\S+\.woff2 referenced in/.test(msg)) return;
    warnOnce(msg, options);
  };
  return logger;
}

export default defineConfig(({ mode, command }) => {
  const target: BuildTarget = mode === 'browser' ? 'browser' : 'host';
  const quietBuild = command === 'build' && process.env.VANTREL_UI_LOG !== 'info';
  return {
    logLevel: quietBuild ? 'warn' : 'info',
    customLogger: quietFontLogger(quietBuild ? 'warn' : 'info'),
    root: uiDir,
    base: '/',
    publicDir: 'assets',
    plugins: [vantrelBuild({ target }), svelte(), tailwindcss()],
    build: {
      outDir: join(uiDir, 'dist', target),
      emptyOutDir: true,
      assetsDir: 'assets',
      // Web views of the supported desktops are recent; no legacy transforms.
      target: 'es2022',
      chunkSizeWarningLimit: 1500,
      // In the host the chunks come from the embedded table, so fetching a view's imports as they are met
      // costs little; the preload lists every dynamic import would carry (about 30 KB in all) are left out.
      // In a browser a view's deeper imports then come one round trip later. Stylesheets still load with it.
      modulePreload: false,
    },
  };
});
