// What the viewer reads of a whole document besides its pictures: whether it
// looks scanned (no text to speak of on its first pages) and its bookmarks.

export interface TextContentLike {
  items: readonly unknown[];
}

export interface DocumentTextSource {
  numPages: number;
  getPage(pageNumber: number): Promise<{ getTextContent(): Promise<TextContentLike> }>;
}

export const SCANNED_PAGES_READ = 3;
export const SCANNED_TEXT_THRESHOLD = 15;

/**
 * The non-white-space characters (UTF-16 units) on the first three pages,
 * reading no further page once the threshold is reached.
 */
export async function visibleTextLength(doc: DocumentTextSource, isCurrent: () => boolean = () => true): Promise<number> {
  let total = 0;
  const pages = Math.min(doc.numPages, SCANNED_PAGES_READ);
  for (let page = 1; page <= pages && total < SCANNED_TEXT_THRESHOLD && isCurrent(); page++) {
    const content = await (await doc.getPage(page)).getTextContent();
    for (const item of content.items) {
      const str = (item as { str?: unknown }).str;
      if (typeof str === 'string') total += str.replace(/\s+/g, '').length;
    }
  }
  return total;
}

export function looksScanned(textLength: number): boolean {
  return textLength < SCANNED_TEXT_THRESHOLD;
}

export interface OutlineEntry {
  title: string;
  /** 1-based; null when the destination cannot be resolved. */
  pageNumber: number | null;
}

export interface OutlineSource {
  getOutline(): Promise<readonly { title: string; dest: unknown }[] | null>;
  getDestination(name: string): Promise<readonly unknown[] | null>;
  getPageIndex(ref: unknown): Promise<number>;
}

async function destinationPage(doc: OutlineSource, dest: unknown): Promise<number | null> {
  try {
    const explicit = typeof dest === 'string' ? await doc.getDestination(dest) : dest;
    if (Array.isArray(explicit) && explicit.length > 0 && explicit[0] != null) {
      return (await doc.getPageIndex(explicit[0])) + 1;
    }
  } catch {
    // An unresolvable destination is listed without a page.
  }
  return null;
}

/** The top-level bookmarks in order; nested ones are not listed. */
export async function readOutline(doc: OutlineSource): Promise<OutlineEntry[]> {
  const outline = await doc.getOutline();
  if (!outline) return [];
  const entries: OutlineEntry[] = [];
  for (const item of outline) {
    entries.push({ title: item.title, pageNumber: await destinationPage(doc, item.dest) });
  }
  return entries;
}
