// The real dependencies of an OCR run: pdf.js for the pages, the back end's
// engine, and tesseract.js with its worker, core and language data from the
// application's own files.
import { getDocument } from 'pdfjs-dist';
import { OEM, createWorker } from 'tesseract.js';
import { backendApi } from '../backend';
import { pdfDocumentOptions } from '../shared/pdfjs';
import { boostContrast } from './boostContrast';
import { ocrEngineOptions } from './ocrAssets';
import type { OcrDependencies, OcrDocument } from './ocrRun';

async function openDocument(bytes: Uint8Array): Promise<OcrDocument> {
  const task = getDocument({ data: bytes.slice(), ...pdfDocumentOptions() });
  let doc;
  try {
    doc = await task.promise;
  } catch (error) {
    await task.destroy();
    throw error;
  }
  return {
    numPages: doc.numPages,
    async renderPage(pageNumber, scale) {
      const page = await doc.getPage(pageNumber);
      const viewport = page.getViewport({ scale });
      const canvas = document.createElement('canvas');
      canvas.width = Math.floor(viewport.width);
      canvas.height = Math.floor(viewport.height);
      const context = canvas.getContext('2d');
      if (!context) throw new Error('Canvas 2D drawing is not available');
      await page.render({ canvasContext: context, viewport }).promise;
      page.cleanup();
      return canvas;
    },
    destroy: () => task.destroy(),
  };
}

export const ocrDependencies: OcrDependencies = {
  openDocument,
  nativeLineBoxes: (pngDataUrl) => backendApi.windowsNativeOcrBoxes(pngDataUrl),
  async createRecognizer(language, onProgress) {
    const worker = await createWorker(language, OEM.LSTM_ONLY, {
      ...ocrEngineOptions(),
      logger: (message) => {
        if (message.status === 'recognizing text' && typeof message.progress === 'number') onProgress(message.progress);
      },
    });
    return {
      recognize: async (canvas) => (await worker.recognize(canvas)).data.text,
      terminate: () => worker.terminate(),
    };
  },
  boostContrast,
  toPng: (canvas) => canvas.toDataURL('image/png'),
  release: (canvas) => {
    canvas.width = 0;
    canvas.height = 0;
  },
};
