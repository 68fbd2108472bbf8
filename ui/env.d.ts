/// <reference types="svelte" />
/// <reference types="vite/client" />

declare module 'virtual:vantrel-build' {
  export interface UiBuildSettings {
    profile: string;
    target: 'host' | 'browser';
    apiBaseUrl: string;
    chartBaseUrl: string;
    chartApiBaseUrl: string;
    updateUrl: string;
    socketBaseUrl: string;
    passphrase: string;
    buildRev: string;
    contact: Record<string, string>;
  }
  export const settings: Readonly<UiBuildSettings>;
  export default settings;
}

declare module 'virtual:lucide-icon/*' {
  /** The icon's elements, e.g. [['path', { d: 'M18 6 6 18' }]]. */
  const node: ReadonlyArray<readonly [string, Readonly<Record<string, string | number>>]>;
  export default node;
}
