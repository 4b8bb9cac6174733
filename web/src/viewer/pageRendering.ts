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
  const context = canvas.getContext('2d');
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
