/** Modifier rules of a key binding; any other name (or none) accepts whatever modifiers are held. */
export type ModifierName = 'ctrl' | 'meta' | 'ctrlOrMeta' | 'ctrlAndMeta';

type ModifierState = Pick<KeyboardEvent, 'ctrlKey' | 'metaKey'>;

/**
 * Whether the event's held modifiers satisfy `mod`. Extra modifiers are never refused, so a plain F2
 * binding also fires with Ctrl+F2 and a Ctrl+K binding with Ctrl+Shift+K.
 */
export function hasModifier(event: ModifierState, mod?: string | null): boolean {
  switch (mod) {
    case 'ctrl':
      return event.ctrlKey;
    case 'meta':
      return event.metaKey;
    case 'ctrlOrMeta':
      return event.ctrlKey || event.metaKey;
    case 'ctrlAndMeta':
      return event.ctrlKey && event.metaKey;
    default:
      return true;
  }
}
