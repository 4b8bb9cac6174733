// The current page's text as blocks the text tool can retype: items placed on
// the page, gathered into lines, and lines into paragraphs. All positions are
// page fractions; the minimum sizes are screen pixels at the current zoom.
// Text that does not read upright on screen (on a turned page) is gathered in
// its own upright frame and its blocks are then turned with the page.
import { mergeSort } from '../text/mergeSort';
import { pageBoxFromTextFrame, placeTextItem, type PageTextItem, type PageViewportLike, type Point, type QuarterTurn } from './pageGeometry';

export interface FontClass {
  fontFamily: string;
  bold: boolean;
  italic: boolean;
}

export interface TextBlock {
  text: string;
  x: number;
  y: number;
  width: number;
  height: number;
  /** PDF points. */
  fontSize: number;
  fontFamily: string;
  bold: boolean;
  italic: boolean;
  /** How the text reads on screen; absent: upright. */
  turn?: QuarterTurn;
}

export interface TextParagraph extends TextBlock {
  lastLineBottom: number;
  lastLineH: number;
  lastLineW: number;
}

export type BlockMode = 'paragraph' | 'line';

export interface BlockItemInput extends PageTextItem {
  /** The font name to classify: the loaded font's own name when known, else the item's. */
  resolvedFontName?: string;
  /** The generic family of the item's text style. */
  familyHint?: string;
}

/**
 * One block per non-blank item. Positions are fractions of the item's upright
 * frame (the page itself for upright text); `buildPageTextBlocks` turns them
 * onto the page.
 */
export function textItemBlocks(
  items: readonly BlockItemInput[],
  viewport: PageViewportLike,
  zoom: number,
  classify: (fontName: string, familyHint: string) => FontClass,
): TextBlock[] {
  const blocks: TextBlock[] = [];
  for (const item of items) {
    if (typeof item.str !== 'string' || item.str.trim() === '') continue;
    const place = placeTextItem(item, viewport, zoom);
    const font = classify(item.resolvedFontName ?? item.fontName ?? '', item.familyHint ?? '');
    blocks.push({
      text: item.str,
      x: Math.max(0, place.left / place.frameWidth),
      y: Math.max(0, place.top / place.frameHeight),
      width: Math.min(1, Math.max(8, place.width) / place.frameWidth),
      height: Math.min(1, Math.max(12, 1.18 * place.height) / place.frameHeight),
      fontSize: Math.max(8, Math.min(36, Math.round(place.height / zoom))),
      fontFamily: font.fontFamily,
      bold: font.bold,
      italic: font.italic,
      ...(place.turn !== 0 ? { turn: place.turn } : {}),
    });
  }
  return blocks;
}

/**
 * Reading order: by row when two items are clearly on different rows, else
 * left to right. The comparison is not transitive on slopes, so the page's
 * own merge sort decides, the same in every engine.
 */
export function sortBlocks<T extends TextBlock>(blocks: readonly T[]): T[] {
  return mergeSort(blocks, (a, b) =>
    Math.abs(a.y - b.y) > 0.45 * Math.min(a.height, b.height) ? a.y - b.y : a.x - b.x,
  );
}

const endsWithSpace = (text: string) => /\s$/.test(text);
const startsWithSpace = (text: string) => /^\s/.test(text);

export function groupLines(sortedItems: readonly TextBlock[]): TextBlock[] {
  const lines: TextBlock[] = [];
  for (const item of sortedItems) {
    const line = lines[lines.length - 1];
    if (line) {
      const gap = item.x - (line.x + line.width);
      const joins =
        Math.abs(line.y - item.y) <= 0.48 * Math.max(line.height, item.height) &&
        gap <= Math.max(0.045, 2.2 * line.height) &&
        item.x >= line.x - 0.01;
      if (joins) {
        const spaced = gap > 0.16 * line.height && !endsWithSpace(line.text) && !startsWithSpace(item.text);
        line.text += (spaced ? ' ' : '') + item.text;
        line.width = Math.min(1 - line.x, Math.max(line.x + line.width, item.x + item.width) - line.x);
        line.y = Math.min(line.y, item.y);
        line.height = Math.max(line.height, item.height);
        continue;
      }
    }
    lines.push({ ...item });
  }
  return lines;
}

const LIST_ITEM_START = /^([-•*▪►]|(\d+|[a-zA-Z])[.)])\s+/;

export function groupParagraphs(lines: readonly TextBlock[]): TextParagraph[] {
  const paragraphs: TextParagraph[] = [];
  for (const line of lines) {
    const p = paragraphs[paragraphs.length - 1];
    if (p) {
      const gap = line.y - p.lastLineBottom;
      const joins =
        Math.abs(p.fontSize - line.fontSize) <= 2.5 &&
        p.bold === line.bold &&
        gap >= -0.35 * p.lastLineH &&
        gap <= 0.95 * Math.max(p.lastLineH, line.height) &&
        Math.abs(line.x - p.x) <= 0.08 &&
        line.x < p.x + p.width + 0.05 &&
        p.x < line.x + line.width + 0.05;
      if (joins) {
        const breaks = LIST_ITEM_START.test(line.text.trim()) || p.lastLineW < 0.65 * p.width;
        p.text = breaks ? `${p.text}\n${line.text}` : `${p.text.trimEnd()} ${line.text.trimStart()}`;
        const oldRight = p.x + p.width;
        p.x = Math.min(p.x, line.x);
        p.width = Math.min(1 - p.x, Math.max(oldRight, line.x + line.width) - p.x);
        p.height = Math.max(p.y + p.height, line.y + line.height) - p.y;
        p.lastLineBottom = line.y + line.height;
        p.lastLineH = line.height;
        p.lastLineW = line.width;
        continue;
      }
    }
    paragraphs.push({
      ...line,
      lastLineBottom: line.y + line.height,
      lastLineH: line.height,
      lastLineW: line.width,
    });
  }
  return paragraphs;
}

export interface PageTextBlocks {
  lines: TextBlock[];
  paragraphs: TextParagraph[];
}

function onPage<T extends TextBlock>(block: T, turn: QuarterTurn): T {
  if (turn === 0) return block;
  const box = pageBoxFromTextFrame(block, turn);
  return { ...block, x: Math.max(0, box.x), y: Math.max(0, box.y), width: box.width, height: box.height, turn };
}

/**
 * Lines and paragraphs of the items (as `textItemBlocks` gives them), in page
 * fractions: the items of each reading direction are gathered in their own
 * frame, the upright ones first.
 */
export function buildPageTextBlocks(items: readonly TextBlock[]): PageTextBlocks {
  const result: PageTextBlocks = { lines: [], paragraphs: [] };
  for (const turn of [0, 1, 2, 3] as const) {
    const group = items.filter((item) => (item.turn ?? 0) === turn);
    if (group.length === 0) continue;
    const lines = groupLines(sortBlocks(group));
    const paragraphs = groupParagraphs(lines);
    result.lines.push(...lines.map((line) => onPage(line, turn)));
    result.paragraphs.push(...paragraphs.map((paragraph) => onPage(paragraph, turn)));
  }
  return result;
}

/** The first block of the list whose box, a little enlarged, holds the point. */
export function blockAt<T extends TextBlock>(blocks: readonly T[], point: Point): T | null {
  return (
    blocks.find(
      (b) =>
        point.x >= b.x - 0.008 &&
        point.x <= b.x + b.width + 0.008 &&
        point.y >= b.y - 0.006 &&
        point.y <= b.y + b.height + 0.006,
    ) ?? null
  );
}
