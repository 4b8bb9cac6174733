// Page texts for the text exports: what pdf.js reads from the page, and for
// pages that hold (almost) no text, what the back end's OCR reads from a
// picture of the page.
import type { PageText } from '../text/pageText';

/** A page whose text has fewer characters than this, white space left out, counts as an image page. */
export const IMAGE_PAGE_MIN_CHARS = 15;
export const OCR_RENDER_SCALE = 2;

export interface PageTextsWithOcr {
  pages: PageText[];
  imagePageCount: number;
}

export function isImagePage(text: string): boolean {
  return text.replace(/\s/g, '').length < IMAGE_PAGE_MIN_CHARS;
}

/** Recognised text as rows: its non-empty lines, each cut into cells at runs of two or more blanks or at tabs. */
export function rowsOfRecognisedText(text: string): string[][] {
  return text
    .split(/\r?\n/)
    .map((line) => line.trim())
    .filter((line) => line !== '')
    .map((line) => line.split(/\s{2,}|\t+/).map((cell) => cell.trim()));
}

export interface RenderedPages {
  numPages: number;
  /** The page drawn at `scale` on white, on a canvas of whole pixels (at least 1 by 1). */
  renderOnWhite(page: number, scale: number): Promise<HTMLCanvasElement>;
  destroy(): Promise<void>;
}

export interface OcrPagesDeps {
  readPageTexts(bytes: Uint8Array): Promise<PageText[]>;
  openPages(bytes: Uint8Array): Promise<RenderedPages>;
  /** The back end's recognition of a PNG data URL. */
  recognise(pngDataUrl: string): Promise<string>;
  toPng(canvas: HTMLCanvasElement): string;
  release(canvas: HTMLCanvasElement): void;
  onBusy(message: string): void;
}

/** The page's recognised text; '' when it cannot be drawn or read. */
async function recognisePage(doc: RenderedPages, pageNumber: number, deps: OcrPagesDeps): Promise<string> {
  try {
    const canvas = await doc.renderOnWhite(pageNumber, OCR_RENDER_SCALE);
    let png: string;
    try {
      png = deps.toPng(canvas);
    } finally {
      deps.release(canvas);
    }
    return await deps.recognise(png);
  } catch {
    return '';
  }
}

/**
 * Every page's text, image pages read by OCR. The document is opened a
 * second time (and pages drawn) only when some page is an image page. A
 * recognition that fails gives the page an empty text; the page still
 * counts as an image page.
 */
export async function extractPageTextsWithOcr(bytes: Uint8Array, deps: OcrPagesDeps): Promise<PageTextsWithOcr> {
  const read = await deps.readPageTexts(bytes);
  if (!read.some((page) => isImagePage(page.text))) return { pages: read, imagePageCount: 0 };
  const doc = await deps.openPages(bytes);
  try {
    const pages: PageText[] = [];
    let imagePageCount = 0;
    for (const page of read) {
      if (!isImagePage(page.text)) {
        pages.push(page);
        continue;
      }
      imagePageCount++;
      deps.onBusy(`Extracting image & running OCR on page ${page.pageNumber}/${read.length}...`);
      const text = await recognisePage(doc, page.pageNumber, deps);
      pages.push({ pageNumber: page.pageNumber, text, rows: rowsOfRecognisedText(text) });
    }
    return { pages, imagePageCount };
  } finally {
    await doc.destroy();
  }
}
