// Finding text to redact. A writer may set one visible line as several text
// items ("John" and "Smith", or even "Sec" and "ret"), so the search runs over
// whole lines, built the way the document's text is read everywhere else, and
// a match's box covers the parts of every item it spans. The box is laid out
// along the text and turned with it, so on a turned page (or turned text) it
// covers the word that runs down or up the page.
import { Util, getDocument } from 'pdfjs-dist';
import type { TextItem } from '../text/pageText';
import { WORD_GAP, collectTextItemsOf, groupItemsIntoLines, itemRightEdge } from '../text/pageText';
import { foldCaseKeepingIndex } from '../text/foldCase';
import { pdfDocumentOptions } from '../shared/pdfjs';
import { pageBoxFromTextFrame, textFrameSize, textQuarterTurn, toTextFrame, type QuarterTurn } from '../viewer/pageGeometry';

/** One occurrence found; the box is in page fractions, top-left origin. */
export interface RedactMatch {
  id: string;
  page: number;
  snippet: string;
  x: number;
  y: number;
  width: number;
  height: number;
  selected: boolean;
}

/** The fields of a pdf.js text item the finder reads. */
export interface FinderItem {
  str?: string;
  transform?: number[];
  width?: number;
  height?: number;
}

/** A page's scale-1 viewport: points, y downward. */
export interface FinderViewport {
  width: number;
  height: number;
  transform: number[];
}

// In points of the scale-1 viewport.
const MIN_BOX = 10;
const FALLBACK_FONT_HEIGHT = 12;
const FALLBACK_CHAR_WIDTH = 6;

interface Placed extends TextItem {
  /** The item's untrimmed string, whose characters the box divides. */
  full: string;
  /** Where the baseline starts, in the frame in which the text reads upright (see `toTextFrame`). */
  left: number;
  baseline: number;
  turn: QuarterTurn;
  charWidth: number;
  fontHeight: number;
}

/**
 * An item placed on the viewport: where its baseline starts, its font height
 * and width there. `at` is its place in the page's text reading, on which the
 * items are grouped into lines as the document's text is read everywhere else.
 */
function place(at: TextItem & { source: FinderItem }, viewport: FinderViewport): Placed {
  const { source: item, str } = at;
  const t = item.transform ?? [1, 0, 0, 1, 0, 0];
  const m = Util.transform(viewport.transform, t);
  const turn = textQuarterTurn(m);
  const start = toTextFrame(m[4], m[5], turn, viewport.width, viewport.height);
  const fontHeight = Math.hypot(m[2], m[3]) || item.height || FALLBACK_FONT_HEIGHT;
  const width = item.width || FALLBACK_CHAR_WIDTH * str.length;
  return {
    str,
    x: at.x,
    y: at.y,
    width: at.width,
    full: str,
    left: start.u,
    baseline: start.v,
    turn,
    charWidth: width / str.length,
    fontHeight,
  };
}

interface LineText {
  text: string;
  /** For each character of `text`: its item and index there, or null for an inserted blank. */
  origin: ({ item: Placed; index: number } | null)[];
}

/** A line's items joined; a blank goes in where the gap is a word's and neither side already has one. */
function joinLine(line: readonly Placed[]): LineText {
  let text = '';
  const origin: LineText['origin'] = [];
  let previous: Placed | null = null;
  for (const item of line) {
    if (previous && item.x - itemRightEdge(previous) > WORD_GAP && !/\s$/.test(text) && !/^\s/.test(item.full)) {
      text += ' ';
      origin.push(null);
    }
    for (let i = 0; i < item.full.length; i++) origin.push({ item, index: i });
    text += item.full;
    previous = item;
  }
  return { text, origin };
}

/** The box of characters [from, to) of a line: the union of the item parts they cover, upright in the frame of the first. */
function matchBox(line: LineText, from: number, to: number) {
  let left = Infinity;
  let right = -Infinity;
  let top = Infinity;
  let bottom = -Infinity;
  let turn: QuarterTurn = 0;
  const parts = new Map<Placed, { first: number; last: number }>();
  for (let k = from; k < to; k++) {
    const o = line.origin[k];
    if (!o) continue;
    const part = parts.get(o.item);
    if (part) part.last = o.index;
    else {
      if (parts.size === 0) turn = o.item.turn;
      parts.set(o.item, { first: o.index, last: o.index });
    }
  }
  for (const [item, { first, last }] of parts) {
    left = Math.min(left, item.left + item.charWidth * first);
    right = Math.max(right, item.left + item.charWidth * (last + 1));
    top = Math.min(top, item.baseline - 0.9 * item.fontHeight);
    bottom = Math.max(bottom, item.baseline - 0.9 * item.fontHeight + 1.15 * item.fontHeight);
  }
  return { left, top, width: Math.max(MIN_BOX, right - left), height: Math.max(MIN_BOX, bottom - top), turn };
}

/**
 * The occurrences of `needle` (already trimmed) on one page, line by line and
 * left to right; occurrences do not overlap.
 */
export function findOnPage(
  page: number,
  viewport: FinderViewport,
  items: readonly FinderItem[],
  needle: string,
  caseSensitive: boolean,
  newId: () => string,
): RedactMatch[] {
  if (needle === '') return [];
  const wanted = caseSensitive ? needle : foldCaseKeepingIndex(needle);
  const placed = collectTextItemsOf(items).map((at) => place(at, viewport));
  const matches: RedactMatch[] = [];
  for (const items of groupItemsIntoLines(placed)) {
    const line = joinLine(items);
    const hay = caseSensitive ? line.text : foldCaseKeepingIndex(line.text);
    const snippet = line.text.trim();
    for (let at = hay.indexOf(wanted); at >= 0; at = hay.indexOf(wanted, at + wanted.length)) {
      const box = matchBox(line, at, at + wanted.length);
      const frame = textFrameSize(box.turn, viewport.width, viewport.height);
      const shown = pageBoxFromTextFrame(
        {
          x: Math.max(0, box.left / frame.width),
          y: Math.max(0, box.top / frame.height),
          width: Math.min(1, box.width / frame.width),
          height: Math.min(1, box.height / frame.height),
        },
        box.turn,
      );
      matches.push({
        id: newId(),
        page,
        snippet,
        x: Math.max(0, shown.x),
        y: Math.max(0, shown.y),
        width: shown.width,
        height: shown.height,
        selected: true,
      });
    }
  }
  return matches;
}

/**
 * Every occurrence in a document's own text (not its unsaved marks), in page
 * order. pdf.js gets a copy of the bytes; the document is released in every case.
 */
export async function findRedactMatches(
  bytes: Uint8Array,
  query: string,
  caseSensitive: boolean,
  newId: () => string,
): Promise<RedactMatch[]> {
  const needle = query.trim();
  const task = getDocument({ data: bytes.slice(), ...pdfDocumentOptions() });
  try {
    const doc = await task.promise;
    const matches: RedactMatch[] = [];
    for (let n = 1; n <= doc.numPages; n++) {
      const page = await doc.getPage(n);
      const viewport = page.getViewport({ scale: 1 });
      const content = await page.getTextContent();
      matches.push(...findOnPage(n, viewport, content.items as FinderItem[], needle, caseSensitive, newId));
    }
    return matches;
  } finally {
    await task.destroy();
  }
}
