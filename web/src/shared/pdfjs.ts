// pdf.js parses documents in its worker, a file of the build on the page's
// own origin.
import {
  getDocument,
  GlobalWorkerOptions,
  PDFDataRangeTransport,
  PDFWorker,
  type PDFDocumentLoadingTask,
  type PDFDocumentProxy,
} from 'pdfjs-dist';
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

/** What pdf.js asks for at a time: a page object costs its worker one such piece, not the picture beside it. */
export const RANGE_CHUNK_BYTES = 1 << 16;

/**
 * Where an open document reads its bytes. It may be pointed at a later
 * version that begins with every one of those bytes (the same document with
 * an update written after it), so the earlier version need not be kept for
 * the document's sake.
 */
export interface PdfByteSource {
  bytes: Uint8Array;
}

/**
 * Hands the page's bytes to pdf.js a piece at a time, as its worker asks for
 * them, so the worker keeps only the parts it has read. pdf.js takes
 * possession of a whole buffer it is given, so the page would otherwise
 * give it a copy: a second document in memory, for a large scan of which
 * the viewer reads a few pages.
 */
export function pageBytesTransport(source: Uint8Array | PdfByteSource): PDFDataRangeTransport {
  const from = source instanceof Uint8Array ? { bytes: source } : source;
  const transport = new PDFDataRangeTransport(from.bytes.length, null);
  transport.requestDataRange = (begin: number, end: number) => {
    // pdf.js files its reader for a range only after asking for it, so the
    // answer comes a moment later. Each piece is a copy of its own, which
    // pdf.js moves to its worker; the page's bytes stay whole.
    const piece = from.bytes.slice(begin, end);
    queueMicrotask(() => transport.onDataRange(begin, piece));
  };
  return transport;
}

/**
 * Opens the page's bytes in the shared worker (or in `worker`), which reads
 * them as it needs them; the bytes stay the caller's.
 */
export function openPdfBytes(bytes: Uint8Array | PdfByteSource, worker: PDFWorker = sharedPdfWorker()): PDFDocumentLoadingTask {
  return getDocument({
    range: pageBytesTransport(bytes),
    rangeChunkSize: RANGE_CHUNK_BYTES,
    disableAutoFetch: true,
    disableStream: true,
    ...pdfDocumentOptions(),
    // Decoded pictures come to the page as their pixels. Made into bitmaps
    // in the worker instead, each left a canvas of its full size there until
    // the worker's collector ran: megabytes per scanned page, for nothing.
    isOffscreenCanvasSupported: false,
    worker,
  });
}

/**
 * The bytes opened in a worker of their own, for a run through many pages.
 * Decoding a scanned page leaves its worker tens of megabytes that its
 * collector gives back late, if ever; ending the worker with the run
 * (`destroy`) gives all of it back at once, and the viewer's worker keeps
 * only what the pages on screen cost.
 */
export function openPdfBytesAlone(bytes: Uint8Array): { task: PDFDocumentLoadingTask; destroy: () => Promise<void> } {
  const worker = new PDFWorker();
  const task = openPdfBytes(bytes, worker);
  return {
    task,
    destroy: async () => {
      try {
        await task.destroy();
      } finally {
        worker.destroy();
      }
    },
  };
}

/**
 * The bytes opened for one run of work; `destroy` releases them. A document
 * that fails to open is released before the error is passed on.
 */
export async function loadPdfBytes(bytes: Uint8Array): Promise<{ doc: PDFDocumentProxy; destroy: () => Promise<void> }> {
  const task = openPdfBytes(bytes);
  try {
    return { doc: await task.promise, destroy: () => task.destroy() };
  } catch (error) {
    await task.destroy();
    throw error;
  }
}
