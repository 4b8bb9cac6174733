// pdf.js parses documents in its worker, a file of the build on the page's
// own origin.
import { getDocument, GlobalWorkerOptions, PDFWorker, type PDFDocumentLoadingTask, type PDFDocumentProxy } from 'pdfjs-dist';
import workerUrl from 'pdfjs-dist/build/pdf.worker.min.mjs?url';
import { pdfDocumentOptions } from './pdfjsAssets';

export { pdfDocumentOptions } from './pdfjsAssets';

export function configurePdfJs(): void {
  GlobalWorkerOptions.workerSrc = workerUrl;
}

let viewerWorker: PDFWorker | null = null;

/**
 * The worker the viewer's documents share. pdf.js would otherwise start a
 * worker (and parse its script again) for every document it opens; a
 * document's `destroy` leaves a worker it was given running.
 */
export function sharedPdfWorker(): PDFWorker {
  if (!viewerWorker || viewerWorker.destroyed) viewerWorker = new PDFWorker();
  return viewerWorker;
}

/** Opens a copy of the bytes (pdf.js takes possession of what it is given) in the shared worker. */
export function openPdfCopy(bytes: Uint8Array): PDFDocumentLoadingTask {
  return getDocument({ data: bytes.slice(), ...pdfDocumentOptions(), worker: sharedPdfWorker() });
}

/**
 * A copy of the bytes opened for one run of work; `destroy` releases it. A
 * document that fails to open is released before the error is passed on.
 */
export async function loadPdfCopy(bytes: Uint8Array): Promise<{ doc: PDFDocumentProxy; destroy: () => Promise<void> }> {
  const task = openPdfCopy(bytes);
  try {
    return { doc: await task.promise, destroy: () => task.destroy() };
  } catch (error) {
    await task.destroy();
    throw error;
  }
}
