// Positioned text of a page for the Office conversions: items read from
// pdf.js's text content in the page's displayed coordinates (points, origin at
// the top left, y downwards), grouped into lines and cells.
import type { DocxTextRun } from '../backend/records';
import { classifyPdfFont } from './fonts';
import type { FontFamily } from './fonts';
import { mergeSort } from './mergeSort';

export interface LayoutItem {
  str: string;
  x: number;
  /** Approximate top: the baseline less 0.85 of the size. */
  y: number;
  width: number;
  fontSize: number;
  fontFamily: string;
  bold: boolean;
  italic: boolean;
}

export interface LayoutCell {
  x: number;
  xEnd: number;
  text: string;
}

export interface LayoutLine {
  y: number;
  xStart: number;
  xEnd: number;
  fontSize: number;
  spans: LayoutItem[];
  cells: LayoutCell[];
  plainText: string;
  boldRatio: number;
}

export type LineAlign = 'left' | 'center' | 'right';

/** How each conversion reads sizes, widths and fonts. */
export interface ItemReading {
  minSize: number;
  maxSize: number;
  defaultSize: number;
  fallbackWidth: (str: string, size: number) => number;
  /** Word classifies the font; the spreadsheet and slides take Calibri as it is. */
  classifyFonts: boolean;
}

export const WORD_READING: ItemReading = {
  minSize: 7,
  maxSize: 44,
  defaultSize: 11,
  fallbackWidth: (str, size) => str.length * size * 0.5,
  classifyFonts: true,
};

export const EXCEL_READING: ItemReading = {
  minSize: 7,
  maxSize: Infinity,
  defaultSize: 10,
  fallbackWidth: (str, size) => str.length * size * 0.5,
  classifyFonts: false,
};

export const POWERPOINT_READING: ItemReading = {
  minSize: 7,
  maxSize: Infinity,
  defaultSize: 12,
  fallbackWidth: (str) => str.length * 6,
  classifyFonts: false,
};

/** The fields of a pdf.js text-content item read here. */
export interface ContentItem {
  str?: string;
  transform?: number[];
  width?: number;
  height?: number;
  fontName?: string;
}

/** The product of two affine matrices [a, b, c, d, e, f], m1 applied after m2. */
export function multiplyTransforms(m1: readonly number[], m2: readonly number[]): number[] {
  return [
    m1[0] * m2[0] + m1[2] * m2[1],
    m1[1] * m2[0] + m1[3] * m2[1],
    m1[0] * m2[2] + m1[2] * m2[3],
    m1[1] * m2[2] + m1[3] * m2[3],
    m1[0] * m2[4] + m1[2] * m2[5] + m1[4],
    m1[1] * m2[4] + m1[3] * m2[5] + m1[5],
  ];
}

const IDENTITY = [1, 0, 0, 1, 0, 0];

// pdf.js gives a glyph it has no text for as its character code: for the
// low codes a control character, which no Office file can hold. Dropped, it
// would join the words on either side ("Overview\u0002of" a font's space
// glyph); as a space it keeps them apart.
const CONTROL_CHARACTERS = /[\u0000-\u001F\u007F]/g;

/** `text` with every control character (tab and line breaks included) as a space. */
export function withoutControlCharacters(text: string): string {
  return text.replace(CONTROL_CHARACTERS, ' ');
}

/**
 * Layout items of one page. `viewTransform` is the transform of the page's view
 * at scale 1; `fontNameOf` gives the PDF's own name of a pdf.js font id when
 * known; `familyHintOf` the generic family of the id's text style.
 */
export function readLayoutItems(
  items: readonly ContentItem[],
  viewTransform: readonly number[],
  reading: ItemReading,
  fontNameOf: (fontId: string) => string | undefined = () => undefined,
  familyHintOf: (fontId: string) => string | undefined = () => undefined,
): LayoutItem[] {
  const out: LayoutItem[] = [];
  for (const item of items) {
    if (typeof item.str !== 'string') continue;
    const str = withoutControlCharacters(item.str);
    if (str.trim() === '') continue;
    const [, , c, d, e, f] = multiplyTransforms(viewTransform, item.transform ?? IDENTITY);
    let size = Math.sqrt(c * c + d * d);
    if (!size) size = item.height || reading.defaultSize;
    size = Math.min(reading.maxSize, Math.max(reading.minSize, size));
    const width = Math.max(4, item.width || reading.fallbackWidth(str, size));
    let font = { fontFamily: 'Calibri' as FontFamily, bold: false, italic: false };
    if (reading.classifyFonts) {
      const id = item.fontName ?? '';
      let name: string | undefined;
      try {
        name = fontNameOf(id);
      } catch {
        // The renderer's font id stands in for a name it cannot give.
      }
      font = classifyPdfFont(name || id, familyHintOf(id));
    }
    out.push({ str, x: e, y: f - 0.85 * size, width, fontSize: size, ...font });
  }
  return out;
}

/** A page view: the transform of pdf.js's viewport at scale 1 and its size. */
export interface PageView {
  transform: readonly number[];
  width: number;
  height: number;
}

/** A page's items in the frame in which its text reads upright, and that frame's size. */
export interface LayoutPage {
  items: LayoutItem[];
  width: number;
  height: number;
}

export type QuarterTurn = 0 | 1 | 2 | 3;

/** The quarter turn nearest to the direction in which text of the view matrix `m` runs (0: left to right). */
export function runQuarterTurn(m: readonly number[]): QuarterTurn {
  let dx = m[0];
  let dy = m[1];
  if (dx === 0 && dy === 0) {
    // No advance direction: the glyphs' up direction, turned a quarter clockwise, gives it.
    dx = -m[3];
    dy = m[2];
  }
  if (!(Math.abs(dx) > 0 || Math.abs(dy) > 0)) return 0;
  if (Math.abs(dx) >= Math.abs(dy)) return dx >= 0 ? 0 : 2;
  return dy > 0 ? 1 : 3;
}

/** The matrix that takes the view's points into the frame turned back by `turn` quarter turns, origin at its top left. */
function frameMatrix(turn: QuarterTurn, width: number, height: number): number[] {
  switch (turn) {
    case 1:
      return [0, -1, 1, 0, 0, width];
    case 2:
      return [-1, 0, 0, -1, width, height];
    case 3:
      return [0, 1, -1, 0, height, 0];
    default:
      return [...IDENTITY];
  }
}

/**
 * Layout items of one page read along its text. On a turned page (the page's
 * own rotation, or text set running down or up the page) the lines run down,
 * up or backwards across the view; read in the view they would stack a whole
 * column into one line. So the items are read in the frame, turned by quarter
 * turns, in which most of the page's characters run left to right; a page
 * whose text mostly reads upright as shown is read in the view unchanged.
 */
export function readLayoutPage(
  items: readonly ContentItem[],
  view: PageView,
  reading: ItemReading,
  fontNameOf?: (fontId: string) => string | undefined,
  familyHintOf?: (fontId: string) => string | undefined,
): LayoutPage {
  const chars = [0, 0, 0, 0];
  for (const item of items) {
    if (typeof item.str !== 'string') continue;
    const length = item.str.trim().length;
    if (length === 0) continue;
    chars[runQuarterTurn(multiplyTransforms(view.transform, item.transform ?? IDENTITY))] += length;
  }
  let turn: QuarterTurn = 0;
  for (const k of [1, 2, 3] as const) if (chars[k] > chars[turn]) turn = k;
  const transform = multiplyTransforms(frameMatrix(turn, view.width, view.height), view.transform);
  const sideways = turn % 2 === 1;
  return {
    items: readLayoutItems(items, transform, reading, fontNameOf, familyHintOf),
    width: sideways ? view.height : view.width,
    height: sideways ? view.width : view.height,
  };
}

/** Top of the page first; items about level with each other left to right. */
function compareLayoutOrder(a: LayoutItem, b: LayoutItem): number {
  if (Math.abs(a.y - b.y) > 0.45 * Math.min(a.fontSize, b.fontSize)) return a.y - b.y;
  return a.x - b.x;
}

/** Lines of a page's items, top to bottom, with their cells and plain text. */
export function groupTextLines(items: readonly LayoutItem[]): LayoutLine[] {
  if (items.length === 0) return [];
  const groups: LayoutItem[][] = [];
  for (const item of mergeSort(items, compareLayoutOrder)) {
    const line = groups[groups.length - 1];
    const first = line?.[0];
    if (first && Math.abs(item.y - first.y) <= 0.5 * Math.max(item.fontSize, first.fontSize)) line.push(item);
    else groups.push([item]);
  }
  return groups.map((group) => buildLine(mergeSort(group, (a, b) => a.x - b.x)));
}

function buildLine(spans: LayoutItem[]): LayoutLine {
  const meanSize = spans.reduce((sum, s) => sum + s.fontSize, 0) / Math.max(1, spans.length);
  const cellGap = Math.max(15, 1.45 * meanSize);
  const cells: LayoutCell[] = [];
  let cell: LayoutCell | null = null;
  let plain = '';
  let chars = 0;
  let boldChars = 0;
  for (const span of spans) {
    const text = span.str.trim();
    if (!text) continue;
    chars += text.length;
    if (span.bold) boldChars += text.length;
    const right = span.x + span.width;
    if (!cell) {
      cell = { x: span.x, xEnd: right, text };
      plain = text;
      continue;
    }
    const gap = span.x - cell.xEnd;
    if (gap > cellGap) {
      closeCell(cells, cell);
      cell = { x: span.x, xEnd: right, text };
      plain += `   ${text}`;
    } else {
      const joiner = gap > 0.16 * meanSize ? ' ' : '';
      cell.text += joiner + text;
      plain += joiner + text;
      cell.xEnd = Math.max(cell.xEnd, right);
    }
  }
  if (cell) closeCell(cells, cell);
  return {
    y: spans[0].y,
    xStart: spans[0].x,
    xEnd: Math.max(...spans.map((s) => s.x + s.width)),
    fontSize: meanSize,
    spans,
    cells,
    plainText: plain.trim(),
    boldRatio: chars > 0 ? boldChars / chars : 0,
  };
}

function closeCell(cells: LayoutCell[], cell: LayoutCell): void {
  const text = cell.text.trim();
  if (text) cells.push({ ...cell, text });
}

/** Alignment of a line on a page `pageWidth` wide whose text starts at `leftMargin`. */
export function detectLineAlignment(xStart: number, xEnd: number, pageWidth: number, leftMargin: number): LineAlign {
  if (xEnd - xStart > 0.72 * pageWidth) return 'left';
  if (Math.abs((xStart + xEnd) / 2 - pageWidth / 2) < 0.06 * pageWidth && xStart > leftMargin + 24) return 'center';
  if (xStart > 0.45 * pageWidth && pageWidth - xEnd < leftMargin + 30) return 'right';
  return 'left';
}

const round1 = (n: number) => Math.round(n * 10) / 10;

/** Runs of one line's items: neighbours of one font join, a visible gap becomes a space. */
export function spansToRuns(items: readonly LayoutItem[]): DocxTextRun[] {
  const runs: Array<{ text: string; fontFamily: string; fontSize: number; bold: boolean; italic: boolean }> = [];
  let previousRight: number | null = null;
  for (const item of items) {
    if (item.str === '') continue;
    let text = item.str;
    const last = runs[runs.length - 1];
    if (
      previousRight !== null &&
      item.x - previousRight > 0.16 * item.fontSize &&
      !text.startsWith(' ') &&
      last &&
      !last.text.endsWith(' ')
    ) {
      text = ` ${text}`;
    }
    if (
      last &&
      last.fontFamily === item.fontFamily &&
      Math.abs(last.fontSize - item.fontSize) <= 0.8 &&
      last.bold === item.bold &&
      last.italic === item.italic
    ) {
      last.text += text;
    } else {
      runs.push({ text, fontFamily: item.fontFamily, fontSize: round1(item.fontSize), bold: item.bold, italic: item.italic });
    }
    previousRight = item.x + item.width;
  }
  return runs;
}

/** A list item's start: a bullet sign, or a number or one letter with "." or ")", then white space. */
export const BULLET_PATTERN = /^(?:[-\u2022*\u25AA\u25BA\u25CF\u25CB]|(?:[0-9]+|[A-Za-z])[.)])\s/;
