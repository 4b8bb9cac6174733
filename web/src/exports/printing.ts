// Printing: the pages' pictures go into a print-only element of the page's
// own document, which a print style sheet shows alone, one picture a sheet.
//
// WebKitGTK prints only the main frame without its dialog (a hidden frame
// comes out as one blank sheet) and keeps the print setup's margins whatever
// @page says, so each picture sits in a box one printable page high, fitted
// inside it and centred, rather than at the full width of the sheet.

export const PRINT_RENDER_SCALE = 1.8;
/** Outside the window, the pictures go this long after the print call when the browser never reports its end. */
export const PRINT_FALLBACK_REMOVAL_MS = 60_000;

export const PRINT_SHEETS_ID = 'rz-print-sheets';

export const PRINT_STYLE = `
@media screen {
  #${PRINT_SHEETS_ID} { display: none !important; }
}
@media print {
  @page { margin: 0; }
  html, body {
    height: 100% !important;
    margin: 0 !important;
    padding: 0 !important;
    overflow: visible !important;
    background: #ffffff !important;
  }
  body > :not(#${PRINT_SHEETS_ID}) { display: none !important; }
  #${PRINT_SHEETS_ID} { display: block !important; height: 100%; }
  .rz-print-sheet { position: relative; height: 100%; break-after: page; page-break-after: always; }
  .rz-print-sheet:last-child { break-after: auto; page-break-after: auto; }
  .rz-print-sheet img { position: absolute; inset: 0; margin: auto; max-width: 100%; max-height: 100%; }
}`;

/** The print-only element, added to the end of the body: its style sheet and one box per picture, in order. */
export function mountPrintSheets(doc: Document, pictureUrls: readonly string[]): HTMLElement {
  const root = doc.createElement('div');
  root.id = PRINT_SHEETS_ID;
  root.setAttribute('aria-hidden', 'true');
  const style = doc.createElement('style');
  style.textContent = PRINT_STYLE;
  root.appendChild(style);
  pictureUrls.forEach((url, index) => {
    const sheet = doc.createElement('div');
    sheet.className = 'rz-print-sheet';
    const img = doc.createElement('img');
    img.alt = `Page ${index + 1}`;
    img.src = url;
    sheet.appendChild(img);
    root.appendChild(sheet);
  });
  doc.body.appendChild(root);
  return root;
}

export interface PrintPicturesDeps {
  document: Document;
  /**
   * In the window: prints the page through the window and answers once
   * printing has ended (false when cancelled). Absent in a plain browser,
   * where window.print() is called.
   */
  printPage?: () => Promise<boolean>;
  revokeUrl(url: string): void;
  setTimer(run: () => void, ms: number): unknown;
  clearTimer(timer: unknown): void;
}

/**
 * Prints the pictures, one a sheet, and takes them away again exactly once:
 * when the window says printing has ended, or outside it at the browser's
 * afterprint or 60 s after the print call. Answers false when the user
 * cancelled in the window's dialog.
 */
export async function printPictures(pictureUrls: readonly string[], deps: PrintPicturesDeps): Promise<boolean> {
  const root = mountPrintSheets(deps.document, pictureUrls);
  const view = deps.document.defaultView;
  let timer: unknown = null;
  let removed = false;
  const remove = () => {
    if (removed) return;
    removed = true;
    if (timer !== null) deps.clearTimer(timer);
    view?.removeEventListener('afterprint', remove);
    root.remove();
    for (const url of pictureUrls) deps.revokeUrl(url);
  };
  try {
    // A picture not yet decoded would print as an empty box.
    await Promise.all([...root.querySelectorAll('img')].map((img) => img.decode()));
  } catch (error) {
    remove();
    throw error;
  }
  if (deps.printPage) {
    try {
      return await deps.printPage();
    } finally {
      remove();
    }
  }
  view?.addEventListener('afterprint', remove);
  timer = deps.setTimer(remove, PRINT_FALLBACK_REMOVAL_MS);
  try {
    view?.print();
  } catch (error) {
    remove();
    throw error;
  }
  return true;
}
