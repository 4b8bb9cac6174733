// Page geometry shared by the viewer's layers. Everything the overlay handles
// is a fraction of the page as displayed (the page's own rotation applied),
// measured from its top-left corner.
import { multiplyTransforms, runQuarterTurn, type QuarterTurn } from '../text/layoutLines';

export type Matrix = readonly [number, number, number, number, number, number] | readonly number[];

export interface Point {
  x: number;
  y: number;
}

export interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}

export function clamp(value: number, low: number, high: number): number {
  return Math.min(high, Math.max(low, value));
}

/** What the viewer needs of a pdf.js text item. */
export interface PageTextItem {
  str: string;
  transform: Matrix;
  width?: number;
  height?: number;
  fontName?: string;
}

export interface PageViewportLike {
  transform: Matrix;
  width: number;
  height: number;
}

/**
 * Clockwise quarter turns of a text's reading direction on screen: 0 upright,
 * 1 running down (a page turned by 90), 2 upside down, 3 running up.
 */
export type { QuarterTurn };

/** The quarter turn nearest to the direction of the text matrix `m` (viewport applied). */
export const textQuarterTurn: (m: Matrix) => QuarterTurn = runQuarterTurn;

/**
 * A point of the viewport (screen pixels) in the frame in which text of the
 * given turn reads upright: u along the reading direction, v down the lines.
 */
export function toTextFrame(x: number, y: number, turn: QuarterTurn, width: number, height: number): { u: number; v: number } {
  switch (turn) {
    case 1:
      return { u: y, v: width - x };
    case 2:
      return { u: width - x, v: height - y };
    case 3:
      return { u: height - y, v: x };
    default:
      return { u: x, v: y };
  }
}

/** The viewport's width and height as measured in the text's upright frame. */
export function textFrameSize(turn: QuarterTurn, width: number, height: number): { width: number; height: number } {
  return turn % 2 === 1 ? { width: height, height: width } : { width, height };
}

/**
 * A box given in fractions of the text's upright frame, as fractions of the
 * page as displayed: the frame turned back by `turn` quarter turns, the way
 * the page's viewport turns the page.
 */
export function pageBoxFromTextFrame(box: Box, turn: QuarterTurn): Box {
  switch (turn) {
    case 1:
      return { x: 1 - box.y - box.height, y: box.x, width: box.height, height: box.width };
    case 2:
      return { x: 1 - box.x - box.width, y: 1 - box.y - box.height, width: box.width, height: box.height };
    case 3:
      return { x: box.y, y: 1 - box.x - box.width, width: box.height, height: box.width };
    default:
      return box;
  }
}

/**
 * An item's place in its upright frame (see `toTextFrame`), in screen pixels:
 * on an unturned page and upright text, simply the viewport.
 */
export interface ItemPlacement {
  /** Left end of the baseline. */
  left: number;
  baseline: number;
  top: number;
  /** Glyph height. */
  height: number;
  width: number;
  turn: QuarterTurn;
  /** The viewport's size in the frame. */
  frameWidth: number;
  frameHeight: number;
}

export function placeTextItem(item: PageTextItem, viewport: PageViewportLike, zoom: number): ItemPlacement {
  const m = multiplyTransforms(viewport.transform, item.transform);
  let height = Math.hypot(m[2], m[3]);
  if (height === 0) height = (item.height || 12) * zoom;
  const width = (item.width || item.str.length * 6) * zoom;
  const turn = textQuarterTurn(m);
  const start = toTextFrame(m[4], m[5], turn, viewport.width, viewport.height);
  const frame = textFrameSize(turn, viewport.width, viewport.height);
  return {
    left: start.u,
    baseline: start.v,
    top: start.v - 0.92 * height,
    height,
    width,
    turn,
    frameWidth: frame.width,
    frameHeight: frame.height,
  };
}
