import { existsSync } from 'node:fs';

// Debian's Chromium; no browser is downloaded. Most browser tests draw the page in its headless shell: the same
// engine without the full browser's own parts, at about half the full browser's cost per page. A test that needs
// one of those parts (its PDF viewer) runs in the full browser (`FULL_CHROMIUM`).
const ARGS = ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'];
const SHELL = '/usr/bin/chromium-headless-shell';

// VANTREL_CHROMIUM and VANTREL_CHROMIUM_SHELL: other launchers of the two (ones that drop a preloaded clock, say).
const full = process.env.VANTREL_CHROMIUM || '/usr/bin/chromium';
const shell = process.env.VANTREL_CHROMIUM_SHELL || (existsSync(SHELL) ? SHELL : full);

export const SHELL_CHROMIUM = { executablePath: shell, args: ARGS };
export const FULL_CHROMIUM = { executablePath: full, args: ARGS };
