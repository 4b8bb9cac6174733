// Names offered by the save dialogs.

/** The file name with a final ".pdf" (any case) replaced by `suffix`; unchanged without one. */
export function proposeFileName(fileName: string, suffix: string): string {
  return /\.pdf$/i.test(fileName) ? fileName.slice(0, -4) + suffix : fileName;
}

/** The part of a path after its last "/" or "\". */
export function fileNameOfPath(path: string): string {
  return path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
}
