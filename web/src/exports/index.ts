// The export commands with the window's own facilities: pdf.js for page
// text and pictures, the window's print, the browser's file reader.
import { printWindowPage } from '../backend';
import { readPageTexts } from '../text/pageText';
import { createExportCommands, type ExportCommandDeps, type ExportCommands } from './exportCommands';
import { openRenderedPages, releaseCanvas, renderPagesAsPngUrls } from './pdfPages';
import { PRINT_RENDER_SCALE, printPictures } from './printing';

export type { ExportCommands } from './exportCommands';

type RootDeps = Pick<
  ExportCommandDeps,
  'store' | 'api' | 'isDesktopShell' | 'pickSavePath' | 'pickImageFiles' | 'openFilePath' | 'pageCanvas' | 'chooseImageFile' | 'finishTyping'
>;

function readFileAsDataUrl(file: File): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error ?? new Error('The file could not be read'));
    reader.readAsDataURL(file);
  });
}

export function createWindowExportCommands(deps: RootDeps): ExportCommands {
  return createExportCommands({
    ...deps,
    readPageTexts,
    openPages: openRenderedPages,
    toPng: (canvas) => canvas.toDataURL('image/png'),
    releaseCanvas,
    renderPrintPictures: (bytes) => renderPagesAsPngUrls(bytes, PRINT_RENDER_SCALE),
    printPictures: (urls) =>
      printPictures(urls, {
        document,
        printPage: deps.isDesktopShell() ? printWindowPage : undefined,
        revokeUrl: (url) => URL.revokeObjectURL(url),
        setTimer: (run, ms) => window.setTimeout(run, ms),
        clearTimer: (timer) => window.clearTimeout(timer as number),
      }),
    readFileAsDataUrl,
  });
}
