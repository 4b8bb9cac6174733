// Where the in-page OCR engine finds its worker, WebAssembly core and language
// data: files of the build itself, never a public server.

/** Folders and files of the build (see build/runtimeAssets.ts). */
export const OCR_WORKER_FILE = 'ocr/worker.min.js';
export const OCR_CORE_DIR = 'ocr/core/';
export const OCR_LANG_DIR = 'ocr/lang/';

/** Options for tesseract.js's `recognize`, besides the logger. */
export function ocrEngineOptions(baseUrl: string = document.baseURI) {
  return {
    workerPath: new URL(OCR_WORKER_FILE, baseUrl).href,
    corePath: new URL(OCR_CORE_DIR, baseUrl).href,
    langPath: new URL(OCR_LANG_DIR, baseUrl).href,
    gzip: true,
    // A real worker file from our origin: the page's policy allows no blob: workers.
    workerBlobURL: false,
    // The language data ships with the application; no copy in the web view's storage.
    cacheMethod: 'none',
  };
}
