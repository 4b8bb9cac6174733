// File pickers on the window's open and save dialogs. A cancelled dialog
// answers null and callers then do nothing.
import { invoke } from './bridge';

export interface DialogFilter {
  name: string;
  /** Extensions without the dot; "*" for every file. */
  extensions: string[];
}

interface OpenDialogOptions {
  multiple: boolean;
  directory: boolean;
  filters?: DialogFilter[];
}

interface SaveDialogOptions {
  defaultPath: string;
  filters: DialogFilter[];
}

const PDF_FILTER: DialogFilter = { name: 'PDF Documents', extensions: ['pdf'] };
const IMAGE_EXTENSIONS = ['png', 'jpg', 'jpeg', 'bmp', 'webp', 'gif'];
const IMAGE_FILTER: DialogFilter = { name: 'Images', extensions: IMAGE_EXTENSIONS };

/** Every type the combine tool takes, first filter offered by default. */
export const SUPPORTED_FILE_FILTERS: readonly DialogFilter[] = [
  {
    name: 'All Supported Files (PDF, Office, Images, HTML, Text)',
    extensions: [
      'pdf', 'docx', 'doc', 'xlsx', 'xls', 'csv', 'pptx', 'ppt', ...IMAGE_EXTENSIONS,
      'html', 'htm', 'txt', 'md', 'rtf', 'json', 'xml', 'log',
    ],
  },
  PDF_FILTER,
  { name: 'Microsoft Office', extensions: ['docx', 'doc', 'xlsx', 'xls', 'pptx', 'ppt', 'rtf'] },
  IMAGE_FILTER,
  { name: 'Web & Text', extensions: ['html', 'htm', 'txt', 'md', 'csv', 'json', 'xml', 'log'] },
  { name: 'All Files', extensions: ['*'] },
];

function openDialog(options: OpenDialogOptions): Promise<unknown> {
  return invoke('plugin:dialog|open', { options });
}

/** The open dialog's answer as a list of paths; null when nothing was chosen. */
export function pathsFromOpenAnswer(answer: unknown): string[] | null {
  if (typeof answer === 'string') return [answer];
  if (Array.isArray(answer)) {
    const paths = answer.filter((p): p is string => typeof p === 'string');
    return paths.length > 0 ? paths : null;
  }
  return null;
}

async function pickFiles(multiple: boolean, filters: DialogFilter[]): Promise<string[] | null> {
  return pathsFromOpenAnswer(await openDialog({ multiple, directory: false, filters }));
}

export function pickPdfFiles(multiple = false): Promise<string[] | null> {
  return pickFiles(multiple, [PDF_FILTER]);
}

export function pickImageFiles(multiple = false): Promise<string[] | null> {
  return pickFiles(multiple, [IMAGE_FILTER]);
}

export function pickSupportedFiles(multiple = true): Promise<string[] | null> {
  return pickFiles(multiple, [...SUPPORTED_FILE_FILTERS]);
}

/** The chosen folder; null for a cancelled dialog or anything but one path. */
export async function pickFolder(): Promise<string | null> {
  const answer = await openDialog({ multiple: false, directory: true });
  return typeof answer === 'string' ? answer : null;
}

/** The folder of an absolute path ("/" for a file at the root); null for a bare name. */
export function folderOfPath(path: string): string | null {
  if (!path.startsWith('/')) return null;
  return path.slice(0, Math.max(1, path.lastIndexOf('/')));
}

/** A bare name placed in `folder`; a path, an empty name or no folder leave it as it is. */
export function placeInFolder(name: string, folder: string | null): string {
  if (!folder || name === '' || /[/\\]/.test(name)) return name;
  return folder.endsWith('/') ? folder + name : `${folder}/${name}`;
}

// The folder of the active document, given by the root. A bare default name
// is proposed there, as desktop applications do; without one the window's
// dialog layer puts it in the last folder saved to.
let documentFolder: () => string | null = () => null;

export function setSaveFolderSource(source: () => string | null): void {
  documentFolder = source;
}

export async function pickSavePath(
  defaultPath: string,
  filterName: string,
  extensions: string[],
): Promise<string | null> {
  const options: SaveDialogOptions = {
    defaultPath: placeInFolder(defaultPath, documentFolder()),
    filters: [{ name: filterName, extensions }],
  };
  const answer = await invoke('plugin:dialog|save', { options });
  return typeof answer === 'string' ? answer : null;
}
