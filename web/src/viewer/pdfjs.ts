// pdf.js parses documents in its worker, a file of the build on the page's
// own origin.
import { getDocument, GlobalWorkerOptions, PDFWorker, type PDFDocumentLoadingTask } from 'pdfjs-dist';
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
