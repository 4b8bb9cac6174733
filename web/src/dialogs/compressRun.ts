// Compressing the open document into a new file: losslessly by the back end
// on the document's file, or by drawing every page into a JPEG picture and
// having the back end build a PDF of those pictures.
import type { AnnotationItem, CompressResult } from '../backend/records';
import { formatFileSize } from '../shared/format';
import type { RasterDocument } from './pageRaster';

export type CompressMethod = 'lossless' | 'recommended' | 'extreme';

export interface CompressMethodCard {
  method: CompressMethod;
  heading: string;
  badge: string;
  description: string;
}

export const COMPRESS_METHODS: readonly CompressMethodCard[] = [
  {
    method: 'lossless',
    heading: '🟢 Low Compression (Lossless — Vector Text Preserved)',
    badge: '100% Quality',
    description:
      'Prunes objects nothing refers to and compresses the PDF streams — image and text quality stay exactly as they are.',
  },
  {
    method: 'recommended',
    heading: '🟡 Recommended Compression (Balanced)',
    badge: 'Save 50–80%',
    description: 'Optimal JPEG compression (130 DPI) — significantly smaller file size while keeping text crisp and readable.',
  },
  {
    method: 'extreme',
    heading: '🔴 Extreme Compression (Smallest Size)',
    badge: 'Save 75–92%',
    description: 'Maximum compression (96 DPI) — ideal for email attachments, messaging apps, or strict upload limits.',
  },
];

/** Pixels per point and JPEG quality of the rasterising methods. */
export const RASTER_SETTINGS: Record<Exclude<CompressMethod, 'lossless'>, { scale: number; quality: number }> = {
  recommended: { scale: 1.8, quality: 0.72 },
  extreme: { scale: 1.3, quality: 0.5 },
};

/** How much smaller the output is, in percent; 0 when it is not smaller (or there was nothing). */
export function savedPercent(inputSize: number, outputSize: number): number {
  return inputSize > 0 && outputSize < inputSize ? ((inputSize - outputSize) / inputSize) * 100 : 0;
}

export const percentText = (percent: number | null | undefined) => (percent ?? 0).toFixed(1);

export interface CompressSource {
  pdfBytes: Uint8Array;
  annotations: readonly AnnotationItem[];
}

export interface CompressDeps {
  /** The lossless step on a file holding the tab's state (`withWorkingPdf` with `compress_pdf`). */
  compressFile(outputPath: string): Promise<CompressResult>;
  applyAnnotationsMem(pdfBytes: Uint8Array, annotations: AnnotationItem[]): Promise<Uint8Array>;
  openDocument(bytes: Uint8Array): Promise<RasterDocument>;
  jpegPagesToPdf(jpegDataUrls: string[], outputPath: string): Promise<number>;
  /** Lets the progress paint between pages. */
  yieldToUi(): Promise<void>;
}

export interface CompressOutcome {
  result: CompressResult;
  toast: string;
}

export type CompressProgress = (percent: number, message: string) => void;

export async function compressDocument(
  deps: CompressDeps,
  source: CompressSource,
  method: CompressMethod,
  outputPath: string,
  onProgress: CompressProgress,
): Promise<CompressOutcome> {
  const inputSize = source.pdfBytes.length;
  if (method === 'lossless') {
    onProgress(50, 'Optimizing PDF structure and compressing streams (lossless)...');
    const result = await deps.compressFile(outputPath);
    onProgress(100, 'Compression complete!');
    return { result, toast: `Lossless compression complete! Saved ${percentText(result.savedPercent)}%` };
  }
  const { scale, quality } = RASTER_SETTINGS[method];
  const bytes =
    source.annotations.length > 0 ? await deps.applyAnnotationsMem(source.pdfBytes, [...source.annotations]) : source.pdfBytes;
  const doc = await deps.openDocument(bytes);
  const pictures: string[] = [];
  try {
    const count = doc.numPages;
    let percent = 5;
    for (let page = 1; page <= count; page++) {
      const message = `Compressing page ${page} of ${count}...`;
      onProgress(percent, message);
      await deps.yieldToUi();
      pictures.push(await doc.renderPage(page, scale, 'image/jpeg', quality));
      percent = Math.round((page / count) * 85);
      onProgress(percent, message);
    }
  } finally {
    await doc.destroy();
  }
  onProgress(90, 'Rebuilding lightweight PDF from JPEG (DCTDecode) pages...');
  const size = await deps.jpegPagesToPdf(pictures, outputPath);
  const saved = savedPercent(inputSize, size);
  onProgress(100, 'Compression complete!');
  return {
    result: { originalSize: inputSize, compressedSize: size, savedPercent: saved, outputPath },
    toast: `Compressed! ${formatFileSize(inputSize)} → ${formatFileSize(size)} (Saved ${percentText(saved)}%)`,
  };
}
