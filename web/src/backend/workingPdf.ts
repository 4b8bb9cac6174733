// Tools that take a file path must see what the user sees in the tab. The
// saved file serves only while the tab is exactly that file; otherwise the
// back end writes a working copy with the marks burned in, which lives only
// while the tool runs.
import { backendApi } from './api';
import { sameFileVersion, statFile, type FileVersion } from './files';
import type { AnnotationItem, PdfInfoResult } from './records';

/** What `withWorkingPdf` reads of a document tab. */
export interface WorkingPdfSource {
  pdfBytes: Uint8Array;
  annotations: readonly AnnotationItem[];
  isDirty: boolean;
  /** The document information read from `filePath`, when it could be read. */
  metadata?: PdfInfoResult | null;
  filePath?: string | null;
  /** The file as the tab last read or wrote it, when known. */
  fileVersion?: FileVersion | null;
}

/** Whether the file at the tab's path still holds exactly what the tab shows. */
async function fileIsTheTab(tab: WorkingPdfSource): Promise<boolean> {
  if (tab.isDirty || tab.annotations.length > 0 || !tab.metadata || !tab.filePath) return false;
  // Another program may have written the file since the tab read it.
  return !tab.fileVersion || sameFileVersion(tab.fileVersion, await statFile(tab.filePath));
}

export async function withWorkingPdf<T>(tab: WorkingPdfSource, action: (path: string) => Promise<T>): Promise<T> {
  if (tab.filePath && (await fileIsTheTab(tab))) return action(tab.filePath);
  const workingPath = await backendApi.prepareWorkingPdfTemp(tab.pdfBytes, [...tab.annotations]);
  try {
    return await action(workingPath);
  } finally {
    // A copy left behind in the temporary folder must not fail the tool.
    await backendApi.removeTempFile(workingPath).catch(() => undefined);
  }
}
