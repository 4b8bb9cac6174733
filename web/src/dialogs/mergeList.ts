// The combine dialog's list of files: what each entry is, which command the
// list goes to, and the names and messages of a run.
import { fileNameOfPath } from '../shared/fileNames';

export type BadgeFamily = 'pdf' | 'word' | 'sheet' | 'slides' | 'image' | 'web' | 'other';

export interface FileBadge {
  label: string;
  family: BadgeFamily;
}

const FAMILIES: ReadonlyArray<[BadgeFamily, readonly string[]]> = [
  ['word', ['docx', 'doc', 'rtf']],
  ['sheet', ['xlsx', 'xls', 'csv']],
  ['slides', ['pptx', 'ppt']],
];
const IMAGE_EXTENSIONS = ['png', 'jpg', 'jpeg', 'bmp', 'webp', 'gif'];

/**
 * The extension of the path's file name, lower-cased; empty without one. Read
 * from the name alone, so a dot in a folder name is no extension.
 */
export function extensionOf(path: string): string {
  const name = fileNameOfPath(path);
  const dot = name.lastIndexOf('.');
  return dot < 0 ? '' : name.slice(dot + 1).toLowerCase();
}

export function fileBadge(path: string): FileBadge {
  const extension = extensionOf(path);
  if (extension === 'pdf') return { label: 'PDF', family: 'pdf' };
  for (const [family, extensions] of FAMILIES) {
    if (extensions.includes(extension)) return { label: extension.toUpperCase(), family };
  }
  if (IMAGE_EXTENSIONS.includes(extension)) return { label: 'IMG', family: 'image' };
  if (extension === 'html' || extension === 'htm') return { label: 'HTML', family: 'web' };
  return { label: extension === '' ? 'TXT' : extension.slice(0, 4).toUpperCase(), family: 'other' };
}

/** Only PDFs go to the merge command; a list with any other file is converted and combined. */
export function combineMode(paths: readonly string[]): 'merge' | 'convert' {
  return paths.every((path) => /\.pdf$/i.test(path)) ? 'merge' : 'convert';
}

/** The name the save dialog offers: the one file's name as a PDF, or "combined.pdf". */
export function defaultCombinedName(paths: readonly string[]): string {
  if (paths.length !== 1) return 'combined.pdf';
  const name = fileNameOfPath(paths[0]);
  if (name === '') return 'converted.pdf';
  const dot = name.lastIndexOf('.');
  return (dot < 0 ? name : name.slice(0, dot)) + '.pdf';
}

export function combineBusyMessage(mode: 'merge' | 'convert', count: number): string {
  if (mode === 'merge') return `Merging ${count} PDF files...`;
  return count === 1 ? 'Converting file to PDF...' : `Converting & combining ${count} files to PDF...`;
}

export function combineButtonLabel(count: number): string {
  return count <= 1 ? 'Convert to PDF & Save' : `Combine ${count} Files to PDF`;
}

/**
 * The saved files of the open tabs, in tab order, that the list lacks. Tabs
 * without a file of their own (an "Untitled" path) are skipped. Null when no
 * tab has a saved file at all.
 */
export function openTabPathsToAdd(tabPaths: readonly string[], list: readonly string[]): string[] | null {
  const saved = tabPaths.filter((path) => path !== '' && !path.startsWith('Untitled'));
  if (saved.length === 0) return null;
  const seen = new Set(list);
  const added: string[] = [];
  for (const path of saved) {
    if (seen.has(path)) continue;
    seen.add(path);
    added.push(path);
  }
  return added;
}

/** The list with entry `index` swapped with its neighbour `delta` (-1 up, +1 down) away; unchanged at the ends. */
export function moveEntry<T>(list: readonly T[], index: number, delta: -1 | 1): T[] {
  const other = index + delta;
  const next = [...list];
  if (index < 0 || index >= list.length || other < 0 || other >= list.length) return next;
  [next[index], next[other]] = [next[other], next[index]];
  return next;
}
