// Where marks go when a page edit renumbers the pages (handed to
// `pushWorkingPdf` as its remap).
import type { MarkRemap, PageRemap } from './types';

/** Page d goes away with its marks; every later page moves up by one. */
export function remapAfterDelete(deleted: number): PageRemap {
  return (page) => (page === deleted ? null : page > deleted ? page - 1 : page);
}

/** `count` pages inserted after page `after` push every later page down. */
export function remapAfterInsert(after: number, count = 1): PageRemap {
  return (page) => (page > after ? page + count : page);
}

/**
 * A new order given as the old page numbers: a page lands one after the
 * position of its first occurrence, and is gone when the order leaves it out.
 */
export function remapForOrder(order: number[]): PageRemap {
  const firstPosition = new Map<number, number>();
  order.forEach((page, index) => {
    if (!firstPosition.has(page)) firstPosition.set(page, index + 1);
  });
  return (page) => firstPosition.get(page) ?? null;
}

/** A page remap applied to whole marks: only their page number changes. */
export function marksByPage(remap: PageRemap): MarkRemap {
  return (mark) => {
    const page = remap(mark.page);
    if (page === null) return null;
    return page === mark.page ? mark : { ...mark, page };
  };
}
