// pdf.js parses documents in its worker, a file of the build on the page's
// own origin.
import { GlobalWorkerOptions } from 'pdfjs-dist';
import workerUrl from 'pdfjs-dist/build/pdf.worker.min.mjs?url';

export { pdfDocumentOptions } from './pdfjsAssets';

export function configurePdfJs(): void {
  GlobalWorkerOptions.workerSrc = workerUrl;
}
