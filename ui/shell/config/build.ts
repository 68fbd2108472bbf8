import { settings } from 'virtual:vantrel-build';

/** The product version; `versionCore` strips a pre-release suffix from it. */
export const APP_VERSION = '1.0.0';

/** Short commit and date of the build, e.g. "16f036a.2026-06-26" (or the `buildRev` setting when given). */
export const BUILD_REVISION: string = settings.buildRev;

/** The build-settings profile this bundle was made with ("sandbox" or "release"). */
export const BUILD_PROFILE: string = settings.profile;

/** Which of the two builds this is: embedded by the host, or served to plain browsers. */
export const BUILD_TARGET: 'host' | 'browser' = settings.target;

/** Key of the sign-in password cipher; a build setting, never written in code. */
export const CIPHER_PASSPHRASE: string = settings.passphrase;
