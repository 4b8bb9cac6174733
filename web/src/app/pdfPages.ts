// What the page operations read of a document through pdf.js: a page's
// displayed size, and every page as a picture for documents the back end
// cannot copy pages out of. pdf.js is always handed a copy of the bytes (it
// takes over the buffer) and its document is released in every case.
import { getDocument } from 'pdfjs-dist';
import { openRenderedPages, releaseCanvas } from '../exports/pdfPages';
import { pdfDocumentOptions } from '../shared/pdfjsAssets';
import type { PageShape } from './markTurning';

/** The page's size as displayed (its own rotation applied), in points. */
export async function displayedPageShape(bytes: Uint8Array, page: number): Promise<PageShape> {
  const task = getDocument({ data: bytes.slice(), ...pdfDocumentOptions() });
  try {
    const viewport = (await (await task.promise).getPage(page)).getViewport({ scale: 1 });
    return { width: viewport.width, height: viewport.height };
  } finally {
    await task.destroy();
  }
}

const FLATTEN_SCALE = 2;
const FLATTEN_JPEG_QUALITY = 0.9;

/**
 * Every page drawn at twice its size on white, as JPEG data URLs in page
 * order: each picture shows the page as displayed, so marks placed on it
 * keep their places.
 */
export async function renderPagesAsJpegs(bytes: Uint8Array): Promise<string[]> {
  const pages = await openRenderedPages(bytes);
  try {
    const pictures: string[] = [];
    for (let n = 1; n <= pages.numPages; n++) {
      const canvas = await pages.renderOnWhite(n, FLATTEN_SCALE);
      pictures.push(canvas.toDataURL('image/jpeg', FLATTEN_JPEG_QUALITY));
      releaseCanvas(canvas);
    }
    return pictures;
  } finally {
    await pages.destroy();
  }
}
