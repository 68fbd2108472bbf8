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
