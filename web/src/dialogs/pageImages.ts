// Every page of the open document as a PNG or JPEG picture, packed into one
// ZIP archive or written one by one into a folder. The tab's marks are drawn
// into the pictures; the tab itself keeps them as marks.
import type { AnnotationItem, ZipImageEntry } from '../backend/records';
import type { PictureType, RasterDocument } from './pageRaster';

export type ImageFormat = 'png' | 'jpeg';

export const IMAGE_FORMATS: ReadonlyArray<[ImageFormat, string]> = [
  ['png', 'PNG (Lossless)'],
  ['jpeg', 'JPEG (Compact)'],
];

export const IMAGE_SCALES: ReadonlyArray<[number, string]> = [
  [1, 'Standard (72 DPI)'],
  [1.5, 'Medium (108 DPI)'],
  [2, 'High (144 DPI — Recommended)'],
  [3, 'Ultra (216 DPI)'],
];

const JPEG_QUALITY = 0.92;

export function imageExtension(format: ImageFormat): 'png' | 'jpg' {
  return format === 'png' ? 'png' : 'jpg';
}

/** The document's file name without a final ".pdf" (any case). */
export function imageBaseName(fileName: string): string {
  return fileName.replace(/\.pdf$/i, '');
}

/** base + "_page_" + the page number in at least three digits + "." + extension. */
export function pageImageName(base: string, page: number, extension: string): string {
  return `${base}_page_${String(page).padStart(3, '0')}.${extension}`;
}

/** A file inside the folder: one "/" between them, none added after a folder path that ends in one. */
export function pathInFolder(folder: string, name: string): string {
  return folder.endsWith('/') ? folder + name : `${folder}/${name}`;
}

export type ImageDestination = { kind: 'zip'; path: string } | { kind: 'folder'; path: string };

export interface PageImageJob {
  pdfBytes: Uint8Array;
  annotations: readonly AnnotationItem[];
  fileName: string;
  format: ImageFormat;
  scale: number;
  destination: ImageDestination;
}

export interface PageImageDeps {
  applyAnnotationsMem(pdfBytes: Uint8Array, annotations: AnnotationItem[]): Promise<Uint8Array>;
  openDocument(bytes: Uint8Array): Promise<RasterDocument>;
  saveBase64File(outputPath: string, dataUrl: string): Promise<unknown>;
  saveImagesAsZip(entries: ZipImageEntry[], outputPath: string): Promise<number>;
  /** Lets the progress paint before each page. */
  yieldToUi(): Promise<void>;
}

/**
 * Renders and stores every page; answers the number of pictures the archive
 * holds (ZIP) or the number written (folder). Progress is reported as pages
 * done of pages in all. Pictures written to a folder before a failure stay.
 */
export async function exportPageImages(
  deps: PageImageDeps,
  job: PageImageJob,
  onProgress: (done: number, total: number) => void,
): Promise<number> {
  const bytes = job.annotations.length > 0 ? await deps.applyAnnotationsMem(job.pdfBytes, [...job.annotations]) : job.pdfBytes;
  const doc = await deps.openDocument(bytes);
  const base = imageBaseName(job.fileName);
  const extension = imageExtension(job.format);
  const type: PictureType = job.format === 'png' ? 'image/png' : 'image/jpeg';
  const entries: ZipImageEntry[] = [];
  try {
    onProgress(0, doc.numPages);
    for (let page = 1; page <= doc.numPages; page++) {
      await deps.yieldToUi();
      const dataUrl = await doc.renderPage(page, job.scale, type, JPEG_QUALITY);
      const fileName = pageImageName(base, page, extension);
      if (job.destination.kind === 'zip') entries.push({ fileName, dataUrl });
      else await deps.saveBase64File(pathInFolder(job.destination.path, fileName), dataUrl);
      onProgress(page, doc.numPages);
    }
  } finally {
    await doc.destroy();
  }
  if (job.destination.kind === 'zip') return deps.saveImagesAsZip(entries, job.destination.path);
  return doc.numPages;
}

/** The progress line while an export runs. */
export function exportProgressText(zip: boolean, done: number, total: number): string {
  return zip ? `Rendering & packaging page ${done} of ${total}...` : `Exporting page ${done} of ${total}...`;
}

export function exportPercent(done: number, total: number): number {
  return total > 0 ? Math.round((done / total) * 100) : 0;
}
