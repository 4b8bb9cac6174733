// Pages drawn into pictures for the tools that rasterise a document (page
// images, compression, the organizer's cards): one pdf.js document per run,
// each page on white in a canvas of whole pixels, encoded, and the canvas
// given back before the next page.
import { getDocument } from 'pdfjs-dist';
import type { PDFDocumentProxy } from 'pdfjs-dist';
import { pdfDocumentOptions } from '../viewer/pdfjs';

export type PictureType = 'image/png' | 'image/jpeg';

export interface RasterDocument {
  numPages: number;
  /** Page `pageNumber` (1-based) as a data URL; the quality counts for JPEG only. */
  renderPage(pageNumber: number, scale: number, type: PictureType, quality?: number): Promise<string>;
  destroy(): Promise<void>;
}

/** The canvas for a view of `width` x `height` pixels: fractions dropped, never empty. */
export function canvasSize(width: number, height: number): [number, number] {
  return [Math.max(1, Math.floor(width)), Math.max(1, Math.floor(height))];
}

export async function renderPageDataUrl(
  doc: PDFDocumentProxy,
  pageNumber: number,
  scale: number,
  type: PictureType,
  quality?: number,
): Promise<string> {
  const page = await doc.getPage(pageNumber);
  const viewport = page.getViewport({ scale });
  const canvas = document.createElement('canvas');
  [canvas.width, canvas.height] = canvasSize(viewport.width, viewport.height);
  const context = canvas.getContext('2d');
  if (!context) throw new Error('Canvas 2D drawing is not available');
  context.fillStyle = '#FFFFFF';
  context.fillRect(0, 0, canvas.width, canvas.height);
  try {
    await page.render({ canvasContext: context, viewport }).promise;
    return canvas.toDataURL(type, quality);
  } finally {
    // The pixels are encoded (or lost): give their memory back before the next page.
    canvas.width = 0;
    canvas.height = 0;
    page.cleanup();
  }
}

/** Opens a copy of `bytes` (pdf.js takes over the buffer it is given). */
export async function openRasterDocument(bytes: Uint8Array): Promise<RasterDocument> {
  const task = getDocument({ data: bytes.slice(), ...pdfDocumentOptions() });
  let doc: PDFDocumentProxy;
  try {
    doc = await task.promise;
  } catch (error) {
    await task.destroy();
    throw error;
  }
  return {
    numPages: doc.numPages,
    renderPage: (pageNumber, scale, type, quality) => renderPageDataUrl(doc, pageNumber, scale, type, quality),
    destroy: () => task.destroy(),
  };
}

/** Lets the page paint (a progress line, say) before the next step. */
export function paintPause(ms = 0): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}
