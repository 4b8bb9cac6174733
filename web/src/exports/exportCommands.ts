// The root's commands that turn the active tab into something else: print,
// Rich Text and plain text, archival copies, the page as PNG, a PDF from
// images, and an image to place on the page. Built from their dependencies
// so the tests can hand in a fake back end, dialogs and pdf.js.
import type { BackendApi } from '../backend/api';
import { errorText } from '../shared/errorText';
import { proposeFileName } from '../shared/fileNames';
import { runCommand } from '../shared/runCommand';
import type { AppStore } from '../state/store';
import type { DocumentTab } from '../state/types';
import type { PageText } from '../text/pageText';
import { extractPageTextsWithOcr, type PageTextsWithOcr, type RenderedPages } from './ocrPages';
import { buildPlainText, buildRtfDocument } from './textFormats';

export interface ExportCommandDeps {
  store: AppStore;
  api: Pick<
    BackendApi,
    'applyAnnotationsMem' | 'saveTextFile' | 'saveWorkingPdf' | 'saveBase64File' | 'imagesToPdf' | 'windowsNativeOcr'
  >;
  isDesktopShell(): boolean;
  pickSavePath(defaultPath: string, filterName: string, extensions: string[]): Promise<string | null>;
  pickImageFiles(multiple: boolean): Promise<string[] | null>;
  openFilePath(path: string): Promise<void>;
  readPageTexts(bytes: Uint8Array): Promise<PageText[]>;
  openPages(bytes: Uint8Array): Promise<RenderedPages>;
  toPng(canvas: HTMLCanvasElement): string;
  releaseCanvas(canvas: HTMLCanvasElement): void;
  /** Every page as a picture for printing (object URLs, revoked by `printPictures`). */
  renderPrintPictures(bytes: Uint8Array): Promise<string[]>;
  /** Prints the pictures; false when the user cancelled. */
  printPictures(urls: string[]): Promise<boolean>;
  /** The viewer's canvas of the current page as last drawn; null when none is shown. */
  pageCanvas(): HTMLCanvasElement | null;
  /** Opens the root's hidden image input (PNG or JPEG). */
  chooseImageFile(): void;
  readFileAsDataUrl(file: File): Promise<string>;
  /** Puts what the user is still typing into the active tab's marks, so Ctrl+P prints it. */
  finishTyping?(): void;
}

export interface ExportCommands {
  printDocument(): Promise<void>;
  exportRtf(): Promise<void>;
  exportText(): Promise<void>;
  exportPdfA(label: string): Promise<void>;
  exportPagePng(): Promise<void>;
  imagesToPdf(): Promise<void>;
  insertImageToPage(): void;
  /** The image input's choice: the picture waits to be placed at the next click on a page. */
  placeImageFile(file: File): Promise<void>;
}

const ocrCount = (result: PageTextsWithOcr) =>
  result.imagePageCount > 0 ? ` (${result.imagePageCount} image page(s) read via OCR)` : '';

/** The Rich Text export's success toast. */
export const rtfExportedMessage = (result: PageTextsWithOcr) =>
  `Exported ${result.pages.length} page(s) to Rich Text (.rtf)${ocrCount(result)}!`;

/** The plain text export's success toast. */
export const textExportedMessage = (result: PageTextsWithOcr) =>
  `Exported ${result.pages.length} page(s) to .txt${ocrCount(result)}!`;

/** The archival copy's file-name suffix: the label's ASCII letters and digits ("PDF/A-2b" gives "PDFA2b"). */
export const archivalSuffix = (label: string) => label.replace(/[^A-Za-z0-9]/g, '');

export function createExportCommands(deps: ExportCommandDeps): ExportCommands {
  const { store, api } = deps;
  const state = () => store.getState();

  /**
   * The save path for a command on the active tab, or null when the command
   * ends here: no tab, outside the window (no file dialogs), or cancelled.
   */
  async function pickTarget(
    tab: DocumentTab | null,
    failure: string,
    name: (tab: DocumentTab) => string,
    filterName: string,
    extensions: string[],
  ): Promise<string | null> {
    if (!tab || !deps.isDesktopShell()) return null;
    try {
      return await deps.pickSavePath(name(tab), filterName, extensions);
    } catch (error) {
      state().showToast(failure + errorText(error), 'error');
      return null;
    }
  }

  const pageTextsOf = (bytes: Uint8Array) =>
    extractPageTextsWithOcr(bytes, {
      readPageTexts: deps.readPageTexts,
      openPages: deps.openPages,
      recognise: (png) => api.windowsNativeOcr(png),
      toPng: deps.toPng,
      release: deps.releaseCanvas,
      onBusy: (message) => state().setBusy(message),
    });

  async function printDocument(): Promise<void> {
    deps.finishTyping?.();
    const tab = state().getActiveTab();
    if (!tab) return;
    state().setBusy('Preparing pages for printing...');
    let pictures: string[];
    try {
      // Outside the window there is no back end to draw the marks in.
      const bytes =
        deps.isDesktopShell() && tab.annotations.length > 0
          ? await api.applyAnnotationsMem(tab.pdfBytes, tab.annotations)
          : tab.pdfBytes;
      pictures = await deps.renderPrintPictures(bytes);
    } catch (error) {
      state().showToast('Print failed: ' + errorText(error), 'error');
      return;
    } finally {
      state().setBusy(null);
    }
    try {
      await deps.printPictures(pictures);
    } catch (error) {
      state().showToast('Print failed: ' + errorText(error), 'error');
    }
  }

  /** A text export of the tab's bytes as they are (marks not yet saved are not part of it). */
  async function exportPageTexts(spec: {
    extension: string;
    filterName: string;
    busy: string;
    failure: string;
    build: (pages: PageText[]) => string;
    success: (result: PageTextsWithOcr) => string;
  }): Promise<void> {
    const tab = state().getActiveTab();
    const name = (t: DocumentTab) => proposeFileName(t.fileName, `.${spec.extension}`);
    const path = await pickTarget(tab, spec.failure, name, spec.filterName, [spec.extension]);
    if (!tab || !path) return;
    await runCommand(store, {
      busy: spec.busy,
      failure: spec.failure,
      success: spec.success,
      run: async () => {
        const result = await pageTextsOf(tab.pdfBytes);
        await api.saveTextFile(path, spec.build(result.pages));
        return result;
      },
    });
  }

  const exportRtf = () =>
    exportPageTexts({
      extension: 'rtf',
      filterName: 'Rich Text Format',
      busy: 'Converting PDF → Rich Text (.rtf)...',
      failure: 'RTF export failed: ',
      build: buildRtfDocument,
      success: rtfExportedMessage,
    });

  const exportText = () =>
    exportPageTexts({
      extension: 'txt',
      filterName: 'Plain Text',
      busy: 'Exporting PDF → .txt...',
      failure: 'Export failed: ',
      build: buildPlainText,
      success: textExportedMessage,
    });

  async function exportPdfA(label: string): Promise<void> {
    const tab = state().getActiveTab();
    const failure = `${label} export failed: `;
    const name = (t: DocumentTab) => proposeFileName(t.fileName, `_${archivalSuffix(label)}.pdf`);
    const path = await pickTarget(tab, failure, name, 'Archival PDF', ['pdf']);
    if (!tab || !path) return;
    await runCommand(store, {
      busy: `Converting to ${label}...`,
      failure,
      success: `Saved archival ${label} PDF!`,
      // The copy is the document as a save writes it; the tab keeps its own file, changes and marks.
      run: () => api.saveWorkingPdf(tab.pdfBytes, tab.annotations, path),
    });
  }

  async function exportPagePng(): Promise<void> {
    const tab = state().getActiveTab();
    if (!tab || !deps.pageCanvas()) return;
    const page = tab.currentPage;
    const failure = 'PNG export failed: ';
    const name = (t: DocumentTab) => `${proposeFileName(t.fileName, '')}_page${page}.png`;
    const path = await pickTarget(tab, failure, name, 'PNG Image', ['png']);
    if (!path) return;
    await runCommand(store, {
      busy: 'Saving page as PNG...',
      failure,
      success: `Page ${page} exported as PNG!`,
      run: async () => {
        // Read after the dialog: the picture as the viewer shows it now.
        const canvas = deps.pageCanvas();
        if (!canvas) throw new Error('The page is not shown');
        await api.saveBase64File(path, deps.toPng(canvas));
      },
    });
  }

  async function imagesToPdf(): Promise<void> {
    if (!deps.isDesktopShell()) return;
    const failure = 'Conversion failed: ';
    let images: string[] | null;
    let path: string | null;
    try {
      images = await deps.pickImageFiles(true);
      if (!images || images.length === 0) return;
      path = await deps.pickSavePath('images_combined.pdf', 'PDF', ['pdf']);
      if (!path) return;
    } catch (error) {
      state().showToast(failure + errorText(error), 'error');
      return;
    }
    const [chosen, output] = [images, path];
    const count = await runCommand(store, {
      busy: 'Converting images to PDF...',
      failure,
      success: (pages: number) => `Created ${pages}-page PDF from images!`,
      run: () => api.imagesToPdf(chosen, output),
    });
    if (count !== undefined) await deps.openFilePath(output);
  }

  function insertImageToPage(): void {
    if (!state().getActiveTab()) return;
    deps.chooseImageFile();
  }

  async function placeImageFile(file: File): Promise<void> {
    try {
      const dataUrl = await deps.readFileAsDataUrl(file);
      state().setPendingImageData(dataUrl);
      state().setActiveTool('image');
      state().showToast('Click anywhere on the PDF page to place your image.', 'info');
    } catch (error) {
      state().showToast('Failed to read image: ' + errorText(error), 'error');
    }
  }

  return { printDocument, exportRtf, exportText, exportPdfA, exportPagePng, imagesToPdf, insertImageToPage, placeImageFile };
}
