// Page geometry shared by the viewer's layers. Everything the overlay handles
// is a fraction of the page as displayed (the page's own rotation applied),
// measured from its top-left corner.
import { multiplyTransforms } from '../text/layoutLines';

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

/** An item's place on the viewport, in screen pixels. */
export interface ItemPlacement {
  /** Left end of the baseline. */
  left: number;
  baseline: number;
  top: number;
  /** Glyph height. */
  height: number;
  width: number;
}

export function placeTextItem(item: PageTextItem, viewport: PageViewportLike, zoom: number): ItemPlacement {
  const m = multiplyTransforms(viewport.transform, item.transform);
  let height = Math.hypot(m[2], m[3]);
  if (height === 0) height = (item.height || 12) * zoom;
  const width = (item.width || item.str.length * 6) * zoom;
  return { left: m[4], baseline: m[5], top: m[5] - 0.92 * height, height, width };
}
