// Which file a path names and which version of it is on disk, from the
// window's shell. Two paths name one document when their resolved paths are
// equal; a version that differs from the one read means another program (or
// another of our tools) wrote the file since.
import { invoke, isDesktopShell } from './bridge';

export interface FileVersion {
  /** The absolute path with links, "." and ".." resolved. */
  path: string;
  /** Opaque; changes whenever the file is written or replaced. */
  version: string;
}

/**
 * The path's file as it is now; null when the path names no file, outside
 * the window, or when the shell cannot tell (the caller then knows nothing
 * more than the path itself).
 */
export async function statFile(path: string): Promise<FileVersion | null> {
  if (!isDesktopShell() || !path) return null;
  try {
    const answer = await invoke<FileVersion | null>('plugin:file|stat', { path });
    return answer && typeof answer.path === 'string' && typeof answer.version === 'string' ? answer : null;
  } catch {
    return null;
  }
}

/** Both known, and the same version of the same file. */
export function sameFileVersion(a: FileVersion | null | undefined, b: FileVersion | null | undefined): boolean {
  return !!a && !!b && a.path === b.path && a.version === b.version;
}
