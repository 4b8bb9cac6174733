// Pictures of a document's pages drawn by pdf.js, for printing and for
// reading image pages by OCR. pdf.js reads the bytes as it needs them (see
// shared/pdfjs.ts) and its document is released in every case.
import type { PDFDocumentProxy } from 'pdfjs-dist';
import { loadPdfBytes } from '../shared/pdfjs';
import type { RenderedPages } from './ocrPages';

/** The canvas for a view of `width` x `height` pixels: fractions dropped, never empty. */
export function canvasSize(width: number, height: number): [number, number] {
  return [Math.max(1, Math.floor(width)), Math.max(1, Math.floor(height))];
}

async function drawPage(doc: PDFDocumentProxy, pageNumber: number, scale: number, onWhite: boolean) {
  const page = await doc.getPage(pageNumber);
  const viewport = page.getViewport({ scale });
  const canvas = document.createElement('canvas');
  [canvas.width, canvas.height] = canvasSize(viewport.width, viewport.height);
  const context = canvas.getContext('2d');
  if (!context) throw new Error('This window cannot draw page pictures (no 2D canvas)');
  if (onWhite) {
    context.fillStyle = '#FFFFFF';
    context.fillRect(0, 0, canvas.width, canvas.height);
  }
  await page.render({ canvasContext: context, viewport }).promise;
  page.cleanup();
  return canvas;
}

/** Gives a canvas's pixel memory back once it has been read. */
export function releaseCanvas(canvas: HTMLCanvasElement): void {
  canvas.width = 0;
  canvas.height = 0;
}

export async function openRenderedPages(bytes: Uint8Array): Promise<RenderedPages> {
  const { doc, destroy } = await loadPdfBytes(bytes);
  return {
    numPages: doc.numPages,
    renderOnWhite: (pageNumber, scale) => drawPage(doc, pageNumber, scale, true),
    destroy,
  };
}

function canvasToBlob(canvas: HTMLCanvasElement): Promise<Blob> {
  return new Promise((resolve, reject) =>
    canvas.toBlob((blob) => (blob ? resolve(blob) : reject(new Error('The page picture could not be encoded'))), 'image/png'),
  );
}

/**
 * Every page, in order, drawn at `scale` and encoded as PNG. Each picture is
 * held as a blob (an object URL), which costs a third less than a data URL
 * and is handed to the image without copying; the caller revokes them.
 */
export async function renderPagesAsPngUrls(bytes: Uint8Array, scale: number): Promise<string[]> {
  const pages = await openRenderedPages(bytes);
  const urls: string[] = [];
  try {
    for (let n = 1; n <= pages.numPages; n++) {
      const canvas = await pages.renderOnWhite(n, scale);
      try {
        urls.push(URL.createObjectURL(await canvasToBlob(canvas)));
      } finally {
        releaseCanvas(canvas);
      }
    }
    return urls;
  } catch (error) {
    for (const url of urls) URL.revokeObjectURL(url);
    throw error;
  } finally {
    await pages.destroy();
  }
}
