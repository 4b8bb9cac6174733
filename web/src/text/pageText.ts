import { getDocument } from 'pdfjs-dist';
import { pdfDocumentOptions } from '../shared/pdfjs';
import { runQuarterTurn as viewQuarterTurn, type QuarterTurn } from './layoutLines';
import { mergeSort } from './mergeSort';

/** One page's text: its lines, and each line's cells where wide gaps split it. */
export interface PageText {
  pageNumber: number;
  text: string;
  rows: string[][];
}

/** The part of a pdf.js text item the line grouping reads. */
export interface TextItem {
  str: string;
  /** Origin, in unscaled PDF user space (points), turned with the page's text (see `collectTextItems`); y grows upwards. */
  x: number;
  y: number;
  width: number;
}

/** The fields of a pdf.js text-content entry used here; markers have no `str`. */
export interface RawTextItem {
  str?: string;
  transform?: number[];
  width?: number;
}

// All in points.
const SORT_TOLERANCE = 3.5;
const LINE_TOLERANCE = 4;
const CELL_GAP = 14;
/** A gap wider than this between two items of a line separates words. */
export const WORD_GAP = 1.5;
const ASSUMED_CHAR_WIDTH = 5;
const MIN_CHAR_EXTENT = 4;

/**
 * The quarter turn (anticlockwise, y upwards) nearest to the direction in
 * which text of matrix `t` runs: the view's turn (clockwise, y downwards) of
 * the same matrix mirrored top to bottom, taken the other way round.
 */
function runQuarterTurn(t: readonly number[] | undefined): QuarterTurn {
  if (!t) return 0;
  const turn = viewQuarterTurn([t[0] ?? 0, -(t[1] ?? 0), t[2] ?? 0, -(t[3] ?? 0)]);
  return ((4 - turn) % 4) as QuarterTurn;
}

/** A point of user space in the frame turned back by `turn`, in which that text runs left to right (y still upwards). */
function turnedBack(x: number, y: number, turn: QuarterTurn): { x: number; y: number } {
  switch (turn) {
    case 1:
      return { x: y, y: -x };
    case 2:
      return { x: -x, y: -y };
    case 3:
      return { x: -y, y: x };
    default:
      return { x, y };
  }
}

/**
 * Text items of one page's content, without markers and blank strings, each
 * with the item it was read from. Positions are in user space, read along the
 * page's text: when most of its characters run up, down or backwards in user
 * space (content drawn turned, which the page's /Rotate shows upright), the
 * positions are turned back by those quarter turns, or the lines of a column
 * would all read as one line.
 */
export function collectTextItemsOf<T extends RawTextItem>(items: readonly T[]): Array<TextItem & { source: T }> {
  const kept = items.filter((item): item is T & { str: string } => typeof item.str === 'string' && item.str.trim() !== '');
  const chars = [0, 0, 0, 0];
  for (const item of kept) chars[runQuarterTurn(item.transform)] += item.str.trim().length;
  let turn: QuarterTurn = 0;
  for (const k of [1, 2, 3] as const) if (chars[k] > chars[turn]) turn = k;
  return kept.map((item) => {
    const at = turnedBack(item.transform?.[4] ?? 0, item.transform?.[5] ?? 0, turn);
    return {
      str: item.str,
      x: at.x,
      y: at.y,
      width: typeof item.width === 'number' ? item.width : item.str.length * ASSUMED_CHAR_WIDTH,
      source: item,
    };
  });
}

/** Text items of one page's content, read as `collectTextItemsOf` reads them. */
export function collectTextItems(items: readonly RawTextItem[]): TextItem[] {
  return collectTextItemsOf(items).map(({ str, x, y, width }) => ({ str, x, y, width }));
}

/** Top of the page first; items at about the same height left to right. */
export function compareReadingOrder(a: TextItem, b: TextItem): number {
  if (Math.abs(a.y - b.y) > SORT_TOLERANCE) return b.y - a.y;
  return a.x - b.x;
}

/** Items in reading order, grouped into lines, each line sorted left to right. */
export function groupItemsIntoLines<T extends TextItem>(items: readonly T[]): T[][] {
  const lines: T[][] = [];
  for (const item of mergeSort(items, compareReadingOrder)) {
    const last = lines[lines.length - 1];
    // Measured against the line's first item, so a slow slope cannot drag one
    // line down the whole page.
    if (last && Math.abs(item.y - last[0].y) <= LINE_TOLERANCE) last.push(item);
    else lines.push([item]);
  }
  return lines.map((line) => mergeSort(line, (a, b) => a.x - b.x));
}

/**
 * Where an item ends, for measuring the gap to the next one. Some writers
 * report no or a tiny width, so each character counts at least a few points.
 */
export function itemRightEdge(item: TextItem): number {
  return item.x + Math.max(item.width, MIN_CHAR_EXTENT * item.str.trim().length);
}

/** One line's text (cells three blanks apart) and its non-empty cells. */
export function lineTextAndCells(line: readonly TextItem[]): { text: string; cells: string[] } {
  const cells: string[] = [];
  let text = '';
  let cell = '';
  let rightEdge: number | null = null;
  for (const item of line) {
    const s = item.str.trim();
    if (rightEdge === null) {
      cell = s;
      text = s;
    } else {
      const gap = item.x - rightEdge;
      if (gap > CELL_GAP) {
        const done = cell.trim();
        if (done) cells.push(done);
        cell = s;
        text += `   ${s}`;
      } else if (gap > WORD_GAP) {
        cell += cell ? ` ${s}` : s;
        text += ` ${s}`;
      } else {
        cell += s;
        text += s;
      }
    }
    rightEdge = itemRightEdge(item);
  }
  const last = cell.trim();
  if (last) cells.push(last);
  return { text: text.trim(), cells };
}

/** A page's record from its pdf.js text-content items. */
export function pageTextFromItems(pageNumber: number, items: readonly RawTextItem[]): PageText {
  const lines: string[] = [];
  const rows: string[][] = [];
  for (const line of groupItemsIntoLines(collectTextItems(items))) {
    const { text, cells } = lineTextAndCells(line);
    if (text) lines.push(text);
    if (cells.length > 0) rows.push(cells);
  }
  return { pageNumber, text: lines.join('\n'), rows };
}

/**
 * Every page's text, read one page after the other from a whole PDF. pdf.js is
 * handed a copy: it takes over the buffer it is given. Rejects with pdf.js's own
 * error; the document is released in every case.
 */
export async function readPageTexts(bytes: Uint8Array): Promise<PageText[]> {
  const task = getDocument({ data: bytes.slice(), ...pdfDocumentOptions() });
  try {
    const doc = await task.promise;
    const pages: PageText[] = [];
    for (let n = 1; n <= doc.numPages; n++) {
      const page = await doc.getPage(n);
      const content = await page.getTextContent();
      pages.push(pageTextFromItems(n, content.items as RawTextItem[]));
    }
    return pages;
  } finally {
    await task.destroy();
  }
}
