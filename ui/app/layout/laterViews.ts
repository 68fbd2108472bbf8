import type { Component } from 'svelte';
import { derived, writable, type Readable } from 'svelte/store';

/**
 * Views of other subsystems that the chrome shows or opens, registered by those subsystems under these
 * names. Until one is registered, the control that needs it is shown disabled (or, for a whole area
 * such as the status bar's contents, left out), never as something that seems to work.
 *
 * Properties the chrome passes:
 * - `CompanyWindow`: {code?: string, orderType?: "BUY" | "SELL", tab?: string, onClose: () => void}, opened as a dialog;
 * - `SettingsDialog`: {}; `CashModal`: {tab: "withdraw" | "deposit"}; `AutomatedOrderModal`: {}, dialogs;
 * - `StatusBar`: no properties, drawn in the status-bar row;
 * - `WorkspaceControls`: no properties, the top bar's workspace group (Save, the picker, Add Widget).
 */
export type LaterViewName = 'CompanyWindow' | 'SettingsDialog' | 'CashModal' | 'AutomatedOrderModal' | 'StatusBar' | 'WorkspaceControls';

// eslint-disable-next-line @typescript-eslint/no-explicit-any
type AnyView = Component<any>;

const registry = writable<Partial<Record<LaterViewName, AnyView>>>({});

/** Registers a view under its name; returns the function that takes it out again. */
export function provideLaterView(name: LaterViewName, view: AnyView): () => void {
  registry.update((views) => ({ ...views, [name]: view }));
  return () =>
    registry.update((views) => {
      if (views[name] !== view) return views;
      const next = { ...views };
      delete next[name];
      return next;
    });
}

export const laterViews: Readable<Partial<Record<LaterViewName, AnyView>>> = { subscribe: registry.subscribe };

export function laterView(name: LaterViewName): Readable<AnyView | undefined> {
  return derived(registry, (views) => views[name]);
}
