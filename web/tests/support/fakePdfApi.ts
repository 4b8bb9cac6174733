// A stand-in for the back end's in-memory page commands. A "document" is a
// byte array whose bytes name its pages in order (a blank page is 0, a
// picture page the source page's name + 100), so a test reads the result of
// a page edit straight off the bytes.
import { vi } from 'vitest';
import type { PdfBytesWithCount } from '../../src/backend/records';

export const doc = (...pages: number[]) => new Uint8Array(pages);
export const pagesOf = (bytes: Uint8Array) => [...bytes];

function checkPage(bytes: Uint8Array, page: number) {
  if (page < 1 || page > bytes.length) throw `Invalid operation: page ${page} out of range`;
}

export function fakePdfApi(files: Record<string, number[]> = {}) {
  /** Documents (by their first page's name) whose structure the page copy cannot take apart. */
  const broken = new Set<number>();
  const isBroken = (bytes: Uint8Array) => bytes.length > 0 && broken.has(bytes[0]);
  return {
    broken,
    rotatePagesMem: vi.fn(async (bytes: Uint8Array, pages: number[]) => {
      pages.forEach((page) => checkPage(bytes, page));
      return bytes.slice();
    }),
    deletePagesMem: vi.fn(async (bytes: Uint8Array, pages: number[]) => {
      pages.forEach((page) => checkPage(bytes, page));
      return new Uint8Array(pagesOf(bytes).filter((_, i) => !pages.includes(i + 1)));
    }),
    insertBlankPageMem: vi.fn(async (bytes: Uint8Array, after: number) => {
      const pages = pagesOf(bytes);
      pages.splice(after, 0, 0);
      return new Uint8Array(pages);
    }),
    insertPdfPagesMem: vi.fn(async (bytes: Uint8Array, path: string, after: number): Promise<PdfBytesWithCount> => {
      const inserted = files[path];
      if (!inserted) throw `I/O error: ${path}: No such file or directory (os error 2)`;
      const pages = pagesOf(bytes);
      pages.splice(after, 0, ...inserted);
      return { bytes: new Uint8Array(pages), totalPages: pages.length };
    }),
    reorderPagesMem: vi.fn(async (bytes: Uint8Array, order: number[]) => {
      if (isBroken(bytes)) throw 'PDF engine error: broken page tree';
      order.forEach((page) => checkPage(bytes, page));
      return new Uint8Array(order.map((page) => bytes[page - 1]));
    }),
    copyPageBetweenPdfsMem: vi.fn(
      async (source: Uint8Array, page: number, target: Uint8Array): Promise<PdfBytesWithCount> => {
        if (isBroken(source) || isBroken(target)) throw 'PDF engine error: broken page tree';
        checkPage(source, page);
        const pages = [...pagesOf(target), source[page - 1]];
        return { bytes: new Uint8Array(pages), totalPages: pages.length };
      },
    ),
    jpegPagesToPdfMem: vi.fn(async (pictures: string[]) => new Uint8Array(pictures.map((p) => Number(p)))),
  };
}

/** Draws each page as its own name + 100, the way the fake picture builder reads it back. */
export const fakeRenderPagesAsJpegs = vi.fn(async (bytes: Uint8Array) => pagesOf(bytes).map((p) => String(p + 100)));
