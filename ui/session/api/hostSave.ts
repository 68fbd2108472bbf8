import { invokeHost } from '../../shell/host';

export type SaveOutcome = 'saved' | 'cancelled' | 'failed';

/** Asks the host's save dialog for a path and writes the bytes there. A failing dialog throws. */
export async function saveBytesInHost(
  bytes: Uint8Array,
  defaultPath: string,
  filter: { name: string; extensions: string[] },
): Promise<SaveOutcome> {
  const path = (await invokeHost<string | null>('plugin:dialog|save', {
    options: { defaultPath, filters: [filter] },
  })) as string | null;
  if (!path) return 'cancelled';
  try {
    await invokeHost('plugin:fs|write_file', bytes, {
      headers: { path: encodeURIComponent(path) },
    });
    return 'saved';
  } catch {
    return 'failed';
  }
}
