// Where pdf.js finds the data it loads for fonts and character maps: folders
// of the build itself (see build/runtimeAssets.ts), on the page's own origin.

export const PDFJS_CMAPS_DIR = 'pdfjs/cmaps/';
export const PDFJS_STANDARD_FONTS_DIR = 'pdfjs/standard_fonts/';

/** Options for every `getDocument` call, besides the document's bytes. */
export function pdfDocumentOptions(baseUrl: string = document.baseURI) {
  return {
    cMapUrl: new URL(PDFJS_CMAPS_DIR, baseUrl).href,
    cMapPacked: true,
    standardFontDataUrl: new URL(PDFJS_STANDARD_FONTS_DIR, baseUrl).href,
    // Glyphs are drawn without compiling code: the page's policy allows no eval.
    isEvalSupported: false,
  };
}
