// What the page operations read of a document through pdf.js: a page's
// displayed size, and every page as a picture for documents the back end
// cannot copy pages out of. pdf.js is always handed a copy of the bytes (it
// takes over the buffer) and its document is released in every case.
import { getDocument } from 'pdfjs-dist';
import type { PDFDocumentProxy } from 'pdfjs-dist';
import { pdfDocumentOptions } from '../viewer/pdfjsAssets';
import type { PageShape } from './markTurning';

async function withPdfDocument<T>(bytes: Uint8Array, use: (doc: PDFDocumentProxy) => Promise<T>): Promise<T> {
  const task = getDocument({ data: bytes.slice(), ...pdfDocumentOptions() });
  try {
    return await use(await task.promise);
  } finally {
    await task.destroy();
  }
}

/** The page's size as displayed (its own rotation applied), in points. */
export function displayedPageShape(bytes: Uint8Array, page: number): Promise<PageShape> {
  return withPdfDocument(bytes, async (doc) => {
    const viewport = (await doc.getPage(page)).getViewport({ scale: 1 });
    return { width: viewport.width, height: viewport.height };
  });
}

const FLATTEN_SCALE = 2;
const FLATTEN_JPEG_QUALITY = 0.9;

/**
 * Every page drawn at twice its size on white, as JPEG data URLs in page
 * order: each picture shows the page as displayed, so marks placed on it
 * keep their places.
 */
export function renderPagesAsJpegs(bytes: Uint8Array): Promise<string[]> {
  return withPdfDocument(bytes, async (doc) => {
    const pictures: string[] = [];
    for (let n = 1; n <= doc.numPages; n++) {
      const page = await doc.getPage(n);
      const viewport = page.getViewport({ scale: FLATTEN_SCALE });
      const canvas = document.createElement('canvas');
      canvas.width = Math.max(1, Math.floor(viewport.width));
      canvas.height = Math.max(1, Math.floor(viewport.height));
      const context = canvas.getContext('2d');
      if (!context) throw new Error('This window cannot draw page pictures (no 2D canvas)');
      context.fillStyle = '#FFFFFF';
      context.fillRect(0, 0, canvas.width, canvas.height);
      await page.render({ canvasContext: context, viewport }).promise;
      pictures.push(canvas.toDataURL('image/jpeg', FLATTEN_JPEG_QUALITY));
      page.cleanup();
    }
    return pictures;
  });
}
