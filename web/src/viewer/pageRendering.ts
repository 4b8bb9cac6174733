// Drawing one page of an open pdf.js document into a fresh canvas. The
// caller swaps the canvas in only once it is fully drawn, so a page never
// flashes blank while it is drawn again at another zoom.
import type { PDFDocumentProxy, PDFPageProxy, PageViewport } from 'pdfjs-dist';

export function devicePixelRatioOf(win: { devicePixelRatio?: number } = window): number {
  return win.devicePixelRatio || 1;
}

export interface DrawnPage {
  canvas: HTMLCanvasElement;
  viewport: PageViewport;
  page: PDFPageProxy;
}

/** Gives a canvas's pixel memory back at once instead of at the next collection. */
export function releaseCanvas(canvas: HTMLCanvasElement | null | undefined): void {
  if (!canvas) return;
  canvas.width = 0;
  canvas.height = 0;
}

/**
 * Draws the page at `scale` (CSS pixels per point). With `pixelRatio` the
 * canvas holds that many device pixels per CSS pixel and is shown at the
 * viewport's size.
 */
export async function drawPage(
  doc: PDFDocumentProxy,
  pageNumber: number,
  scale: number,
  signal: AbortSignal,
  pixelRatio = 1,
): Promise<DrawnPage> {
  const page = await doc.getPage(pageNumber);
  if (signal.aborted) throw new DOMException('Drawing was cancelled', 'AbortError');
  const viewport = page.getViewport({ scale });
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
  const cancel = () => task.cancel();
  signal.addEventListener('abort', cancel, { once: true });
  try {
    await task.promise;
  } catch (error) {
    releaseCanvas(canvas);
    throw error;
  } finally {
    signal.removeEventListener('abort', cancel);
  }
  return { canvas, viewport, page };
}
