// Drawing one page of an open pdf.js document into a fresh canvas. The
// caller swaps the canvas in only once it is fully drawn, so a page never
// flashes blank while it is drawn again at another zoom.
import type { PDFDocumentProxy, PDFPageProxy, PageViewport } from 'pdfjs-dist';
import { documentGoneSignal, unlessAborted } from './documentLife';
import { shownRotation } from './pageTurns';

export function devicePixelRatioOf(win: { devicePixelRatio?: number } = window): number {
  return win.devicePixelRatio || 1;
}

export interface DrawnPage {
  canvas: HTMLCanvasElement;
  viewport: PageViewport;
  page: PDFPageProxy;
  /** The document the page was drawn from. */
  doc: PDFDocumentProxy;
  /** The turn drawn beyond the page's own rotation (absent: none). */
  turn?: number;
}

/** Gives a canvas's pixel memory back at once instead of at the next collection. */
export function releaseCanvas(canvas: HTMLCanvasElement | null | undefined): void {
  if (!canvas) return;
  canvas.width = 0;
  canvas.height = 0;
}

/**
 * Draws the page at `scale` (CSS pixels per point), turned clockwise by
 * `turn` degrees beyond its own rotation. With `pixelRatio` the canvas holds
 * that many device pixels per CSS pixel and is shown at the viewport's size.
 * Ends (rejected) as soon as `signal` is aborted or the document is
 * destroyed, whatever pdf.js does.
 */
export async function drawPage(
  doc: PDFDocumentProxy,
  pageNumber: number,
  scale: number,
  signal: AbortSignal,
  pixelRatio = 1,
  turn = 0,
): Promise<DrawnPage> {
  const ends = [signal, documentGoneSignal(doc)];
  const page = await unlessAborted(Promise.resolve().then(() => doc.getPage(pageNumber)), ends);
  const viewport = page.getViewport({ scale, rotation: shownRotation(page, turn) });
  const canvas = document.createElement('canvas');
  canvas.width = Math.max(1, Math.floor(viewport.width * pixelRatio));
  canvas.height = Math.max(1, Math.floor(viewport.height * pixelRatio));
  canvas.style.width = `${viewport.width}px`;
  canvas.style.height = `${viewport.height}px`;
  // A canvas kept in main memory: an accelerated one costs far more to show
  // while scrolling where the graphics are done in software, and the cover
  // colours read its pixels back anyway.
  const context = canvas.getContext('2d', { willReadFrequently: true });
  if (!context) throw new Error('The page cannot be drawn: no canvas context');
  const task = page.render({
    canvasContext: context,
    viewport,
    transform: pixelRatio !== 1 ? [pixelRatio, 0, 0, pixelRatio, 0, 0] : undefined,
  });
  const cancel = () => {
    try {
      task.cancel();
    } catch {
      // A task of a destroyed document has nothing left to stop.
    }
  };
  for (const end of ends) end.addEventListener('abort', cancel, { once: true });
  try {
    await unlessAborted(task.promise, ends);
  } catch (error) {
    releaseCanvas(canvas);
    throw error;
  } finally {
    for (const end of ends) end.removeEventListener('abort', cancel);
  }
  return { canvas, viewport, page, doc, turn };
}

/**
 * The page drawn with another turn, made from a picture of it already drawn
 * at the same scale: its pixels moved by a quarter, half or three-quarter
 * turn, exactly, with no drawing of the page again (for a scan, no second
 * decoding of its picture). Null when the picture cannot be turned into the
 * size the turned page is drawn at.
 */
export function turnDrawnPage(drawn: DrawnPage, turn: number, scale: number, pixelRatio: number): DrawnPage | null {
  const by = (((turn - (drawn.turn ?? 0)) % 360) + 360) % 360;
  const from = drawn.canvas;
  if (by % 90 !== 0 || from.width === 0 || from.height === 0) return null;
  const viewport = drawn.page.getViewport({ scale, rotation: shownRotation(drawn.page, turn) });
  const across = by === 90 || by === 270;
  const width = across ? from.height : from.width;
  const height = across ? from.width : from.height;
  if (width !== Math.max(1, Math.floor(viewport.width * pixelRatio)) || height !== Math.max(1, Math.floor(viewport.height * pixelRatio))) {
    return null;
  }
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  canvas.style.width = `${viewport.width}px`;
  canvas.style.height = `${viewport.height}px`;
  // Shown as a page picture: kept in main memory like the drawn ones.
  const context = canvas.getContext('2d', { willReadFrequently: true });
  if (!context) return null;
  // Whole-pixel matrices: every pixel lands on one pixel, nothing is blended.
  const matrices: Record<number, [number, number, number, number, number, number]> = {
    0: [1, 0, 0, 1, 0, 0],
    90: [0, 1, -1, 0, width, 0],
    180: [-1, 0, 0, -1, width, height],
    270: [0, -1, 1, 0, 0, height],
  };
  context.imageSmoothingEnabled = false;
  context.setTransform(...matrices[by]);
  context.drawImage(from, 0, 0);
  return { canvas, viewport, page: drawn.page, doc: drawn.doc, turn };
}
