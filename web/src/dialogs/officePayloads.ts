// The Office payloads built in the page: each builder opens its own pdf.js
// document on a copy of the bytes, reads or renders the requested pages one
// at a time (letting the dialog repaint in between) and releases it at the end.
import { getDocument } from 'pdfjs-dist';
import type { PDFDocumentProxy, PDFPageProxy } from 'pdfjs-dist';
import type { DocxPageInput, PptxSlideInput, XlsxSheetInput } from '../backend/records';
import { pdfDocumentOptions } from '../shared/pdfjs';
import { EXCEL_READING, POWERPOINT_READING, WORD_READING, groupTextLines, readLayoutPage } from '../text/layoutLines';
import type { ContentItem, ItemReading, LayoutItem } from '../text/layoutLines';
import { editableSlides, sheetRows, wordBlocks } from '../text/officeLayout';

export type ProgressCallback = (done: number, total: number, message: string) => void;

/** Lets the page paint before the next step. */
export function yieldToUi(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0));
}

export interface PageJpeg {
  dataUrl: string;
  widthPt: number;
  heightPt: number;
}

/** The page drawn on white and encoded as a JPEG, with the page's size in points. */
export async function renderPageJpeg(doc: PDFDocumentProxy, pageNumber: number, scale = 2, quality = 0.88): Promise<PageJpeg> {
  const page = await doc.getPage(pageNumber);
  const base = page.getViewport({ scale: 1 });
  const viewport = page.getViewport({ scale });
  const canvas = document.createElement('canvas');
  canvas.width = Math.max(1, Math.floor(viewport.width));
  canvas.height = Math.max(1, Math.floor(viewport.height));
  const context = canvas.getContext('2d');
  if (!context) throw new Error('Canvas 2D drawing is not available');
  context.fillStyle = '#FFFFFF';
  context.fillRect(0, 0, canvas.width, canvas.height);
  await page.render({ canvasContext: context, viewport }).promise;
  const dataUrl = canvas.toDataURL('image/jpeg', quality);
  // The pixels are encoded: give their memory back before the next page.
  canvas.width = 0;
  canvas.height = 0;
  page.cleanup();
  return { dataUrl, widthPt: base.width, heightPt: base.height };
}

interface PageText {
  /** In the frame in which the page's text reads upright, `textWidth` wide. */
  items: LayoutItem[];
  textWidth: number;
  /** The page as shown. */
  widthPt: number;
  heightPt: number;
}

// pdf.js keeps a font object per font id once the page's drawing commands are
// read; only then does it know the PDF's own font name. Waiting is bounded, so
// a font that never arrives falls back to the id.
const FONT_WAIT_MS = 1000;

async function loadedFontNames(page: PDFPageProxy, ids: readonly string[]): Promise<Map<string, string>> {
  await page.getOperatorList();
  const names = new Map<string, string>();
  const objs = page.commonObjs as unknown as {
    has(id: string): boolean;
    get(id: string, callback?: (data: unknown) => void): unknown;
  };
  await Promise.all(
    ids.map(
      (id) =>
        new Promise<void>((resolve) => {
          const take = (font: unknown) => {
            const name = (font as { name?: unknown } | null)?.name;
            if (typeof name === 'string' && name) names.set(id, name);
            resolve();
          };
          try {
            if (objs.has(id)) take(objs.get(id));
            else {
              objs.get(id, take);
              setTimeout(resolve, FONT_WAIT_MS);
            }
          } catch {
            resolve();
          }
        }),
    ),
  );
  return names;
}

async function readPageItems(doc: PDFDocumentProxy, pageNumber: number, reading: ItemReading): Promise<PageText> {
  const page = await doc.getPage(pageNumber);
  const viewport = page.getViewport({ scale: 1 });
  const content = await page.getTextContent();
  const items = content.items as ContentItem[];
  const styles = content.styles as Record<string, { fontFamily?: string } | undefined>;
  let fontNames = new Map<string, string>();
  if (reading.classifyFonts) {
    const ids = [...new Set(items.map((i) => i.fontName).filter((id): id is string => !!id))];
    fontNames = await loadedFontNames(page, ids).catch(() => new Map<string, string>());
  }
  const text = readLayoutPage(items, viewport, reading, (id) => fontNames.get(id), (id) => styles[id]?.fontFamily);
  const result = { items: text.items, textWidth: text.width, widthPt: viewport.width, heightPt: viewport.height };
  page.cleanup();
  return result;
}

/** Opens a copy of the bytes, runs `work` page by page with progress, and releases the document in every case. */
async function eachPage<T>(
  bytes: Uint8Array,
  pages: readonly number[],
  onProgress: ProgressCallback | undefined,
  messageFor: (page: number) => string,
  finalMessage: string,
  work: (doc: PDFDocumentProxy, page: number) => Promise<T[]>,
): Promise<T[]> {
  const task = getDocument({ data: bytes.slice(), ...pdfDocumentOptions() });
  try {
    const doc = await task.promise;
    const out: T[] = [];
    for (let i = 0; i < pages.length; i++) {
      onProgress?.(i, pages.length, messageFor(pages[i]));
      await yieldToUi();
      out.push(...(await work(doc, pages[i])));
    }
    onProgress?.(pages.length, pages.length, finalMessage);
    return out;
  } finally {
    await task.destroy();
  }
}

/** Fewer characters than this on a page: it goes to Word as a picture. */
const MIN_TEXT_CHARS = 12;

export function buildWordPages(
  bytes: Uint8Array,
  pages: readonly number[],
  mode: 'editable' | 'visual',
  onProgress?: ProgressCallback,
): Promise<DocxPageInput[]> {
  const picturePage = async (doc: PDFDocumentProxy, page: number, scale: number, quality: number): Promise<DocxPageInput> => {
    const jpeg = await renderPageJpeg(doc, page, scale, quality);
    return {
      widthPt: jpeg.widthPt,
      heightPt: jpeg.heightPt,
      blocks: [{ kind: 'image', jpegDataUrl: jpeg.dataUrl, widthPt: jpeg.widthPt, heightPt: jpeg.heightPt }],
    };
  };
  if (mode === 'visual') {
    return eachPage(bytes, pages, onProgress, (p) => `Rendering page ${p} with visual fidelity...`, 'Building Word document (.docx)...', async (doc, page) => [
      await picturePage(doc, page, 1.8, 0.85),
    ]);
  }
  return eachPage(bytes, pages, onProgress, (p) => `Analyzing layout & tables on page ${p}...`, 'Building Word file (.docx)...', async (doc, page) => {
    const { items, textWidth, widthPt, heightPt } = await readPageItems(doc, page, WORD_READING);
    const chars = items.reduce((sum, item) => sum + item.str.trim().length, 0);
    if (chars < MIN_TEXT_CHARS) return [await picturePage(doc, page, 2, 0.88)];
    return [{ widthPt, heightPt, blocks: wordBlocks(groupTextLines(items), textWidth) }];
  });
}

export function buildExcelSheets(bytes: Uint8Array, pages: readonly number[], onProgress?: ProgressCallback): Promise<XlsxSheetInput[]> {
  return eachPage(bytes, pages, onProgress, (p) => `Extracting tables & columns on page ${p}...`, 'Building Excel Workbook (.xlsx)...', async (doc, page) => {
    const { items } = await readPageItems(doc, page, EXCEL_READING);
    return [{ name: `Page ${page}`, rows: sheetRows(groupTextLines(items)) }];
  });
}

export function buildPowerPointSlides(
  bytes: Uint8Array,
  pages: readonly number[],
  mode: 'visual' | 'editable',
  onProgress?: ProgressCallback,
): Promise<PptxSlideInput[]> {
  return eachPage(bytes, pages, onProgress, (p) => `Converting page ${p} to slide...`, 'Building PowerPoint presentation (.pptx)...', async (doc, page) => {
    if (mode === 'visual') {
      const jpeg = await renderPageJpeg(doc, page, 1.8, 0.85);
      return [{ widthPt: jpeg.widthPt, heightPt: jpeg.heightPt, jpegDataUrl: jpeg.dataUrl }];
    }
    const { items, widthPt, heightPt } = await readPageItems(doc, page, POWERPOINT_READING);
    return editableSlides(groupTextLines(items), page, widthPt, heightPt);
  });
}
