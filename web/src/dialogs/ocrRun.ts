// One OCR run: the pages of a document snapshot drawn at 2.2 times their size
// and read by the back end's engine (lines with boxes) or the page's own
// tesseract.js (plain text). The engines and pdf.js come in as dependencies,
// so the run's order, progress and clean-up can be checked on their own.
import type { OcrLineBox, OcrPageBoxes } from '../backend/records';

export type OcrEngineId = 'windows' | 'tesseract';
export type OcrLanguage = 'eng+ind' | 'eng' | 'ind';
export type OcrScope = 'current' | 'all';

export interface OcrPageResult {
  page: number;
  text: string;
}

export const OCR_RENDER_SCALE = 2.2;

export interface OcrDocument {
  numPages: number;
  /** The page drawn at `scale` on a canvas of whole pixels. */
  renderPage(page: number, scale: number): Promise<HTMLCanvasElement>;
  destroy(): Promise<void>;
}

export interface OcrRecognizer {
  recognize(canvas: HTMLCanvasElement): Promise<string>;
  terminate(): Promise<unknown>;
}

export interface OcrDependencies {
  openDocument(bytes: Uint8Array): Promise<OcrDocument>;
  nativeLineBoxes(pngDataUrl: string): Promise<OcrLineBox[]>;
  /** One worker for the whole run; `onProgress` gets its recognition progress, 0 to 1. */
  createRecognizer(language: OcrLanguage, onProgress: (fraction: number) => void): Promise<OcrRecognizer>;
  boostContrast(canvas: HTMLCanvasElement): void;
  /** A PNG data URL of the canvas. */
  toPng(canvas: HTMLCanvasElement): string;
  /** Gives the canvas's pixel memory back once it has been read. */
  release(canvas: HTMLCanvasElement): void;
}

export interface OcrRunRequest {
  /** The document as it was when the run started. */
  bytes: Uint8Array;
  currentPage: number;
  scope: OcrScope;
  engine: OcrEngineId;
  language: OcrLanguage;
  onStatus(text: string): void;
  onProgress(percent: number): void;
}

export interface OcrRecognition {
  results: OcrPageResult[];
  /** Filled by the back end's engine only. */
  pageBoxes: OcrPageBoxes[];
}

export function scanningStatus(engine: OcrEngineId, page: number, pageCount: number): string {
  return engine === 'windows'
    ? `Native OCR scanning page ${page} of ${pageCount}...`
    : `Tesseract offline scanning page ${page} of ${pageCount}...`;
}

/**
 * Recognises the run's pages in order. The in-page engine starts one worker
 * for the run (starting one loads the engine and its language models, several
 * seconds each time) and ends it when the run ends, failed or not.
 */
export async function recognizePages(request: OcrRunRequest, deps: OcrDependencies): Promise<OcrRecognition> {
  const doc = await deps.openDocument(request.bytes);
  let recognizer: OcrRecognizer | null = null;
  try {
    const pages = request.scope === 'current' ? [request.currentPage] : Array.from({ length: doc.numPages }, (_, i) => i + 1);
    const n = pages.length;
    let index = 0;
    if (request.engine === 'tesseract') {
      recognizer = await deps.createRecognizer(request.language, (q) => request.onProgress(Math.round(((index + q) / n) * 100)));
    }
    const results: OcrPageResult[] = [];
    const pageBoxes: OcrPageBoxes[] = [];
    for (index = 0; index < n; index++) {
      const page = pages[index];
      request.onStatus(scanningStatus(request.engine, page, doc.numPages));
      const canvas = await doc.renderPage(page, OCR_RENDER_SCALE);
      let text: string;
      try {
        if (recognizer) {
          deps.boostContrast(canvas);
          text = (await recognizer.recognize(canvas)).trim();
        } else {
          const boxes = await deps.nativeLineBoxes(deps.toPng(canvas));
          pageBoxes.push([page, boxes]);
          text = boxes.map((b) => b.text).join('\n').trim();
          request.onProgress(Math.round(((index + 1) / n) * 100));
        }
      } finally {
        deps.release(canvas);
      }
      results.push({ page, text });
    }
    return { results, pageBoxes };
  } finally {
    await recognizer?.terminate().catch(() => undefined);
    await doc.destroy().catch(() => undefined);
  }
}

/** The text of Copy and Save .txt: one headed block per recognised page. */
export function ocrCombinedText(results: readonly OcrPageResult[]): string {
  return results.map((r) => `=== OCR Page ${r.page} ===\n${r.text}`).join('\n\n');
}

/** A path or name with a final ".pdf" (any case) replaced by "_OCR.pdf"; unchanged without one. */
export function ocrResultPath(path: string): string {
  return /\.pdf$/i.test(path) ? `${path.slice(0, -4)}_OCR.pdf` : path;
}
