// The icons of the overlays, the error view and the sign-in page, drawn at once. Every other icon
// comes with the full table (`iconRegistry`), loaded with the first view that asks for one.
import { CORE_ICONS } from './iconCoreTable';
import type { Component } from 'svelte';

// eslint-disable-next-line @typescript-eslint/no-explicit-any
type Drawing = Component<any>;

export const coreIcon = (key: string | null | undefined): Drawing | undefined =>
  key && Object.prototype.hasOwnProperty.call(CORE_ICONS, key) ? CORE_ICONS[key] : undefined;

let registry: Promise<Readonly<Record<string, Drawing>>> | null = null;

/** The full table; a failed fetch is asked again by the next icon that needs it. */
export function loadIconRegistry(): Promise<Readonly<Record<string, Drawing>>> {
  registry ??= import('./iconRegistry').then(
    (m) => m.ICON_REGISTRY,
    (error: unknown) => {
      registry = null;
      throw error;
    },
  );
  return registry;
}
