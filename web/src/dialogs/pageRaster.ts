// Pages drawn into pictures for the tools that rasterise a document (page
// images, compression, the organizer's cards): one pdf.js document per run,
// each page drawn on white by the exports' page drawer, encoded, and the
// canvas given back before the next page.
import { openRenderedPages, releaseCanvas } from '../exports/pdfPages';

export type PictureType = 'image/png' | 'image/jpeg';

export interface RasterDocument {
  numPages: number;
  /** Page `pageNumber` (1-based) as a data URL; the quality counts for JPEG only. */
  renderPage(pageNumber: number, scale: number, type: PictureType, quality?: number): Promise<string>;
  destroy(): Promise<void>;
}

/** Opens a copy of `bytes` (pdf.js takes over the buffer it is given). */
export async function openRasterDocument(bytes: Uint8Array): Promise<RasterDocument> {
  const pages = await openRenderedPages(bytes);
  return {
    numPages: pages.numPages,
    renderPage: async (pageNumber, scale, type, quality) => {
      const canvas = await pages.renderOnWhite(pageNumber, scale);
      try {
        return canvas.toDataURL(type, quality);
      } finally {
        // The pixels are encoded: give their memory back before the next page.
        releaseCanvas(canvas);
      }
    },
    destroy: () => pages.destroy(),
  };
}

/** Lets the page paint (a progress line, say) before the next step. */
export function paintPause(ms = 0): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}
