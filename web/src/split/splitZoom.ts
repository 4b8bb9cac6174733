// The side-by-side pane's own zoom, independent of the main viewer's.

export const SPLIT_ZOOM_MIN = 0.4;
export const SPLIT_ZOOM_MAX = 2.5;
export const SPLIT_ZOOM_STEP = 0.15;
/** Pages past this show their number instead of a picture. */
export const SPLIT_THUMB_LIMIT = 60;

// Rounded so that repeated steps land on 0.85, 0.7 ... and not on 0.8499999.
const round2 = (value: number) => Math.round(value * 100) / 100;

export function splitZoomOut(zoom: number): number {
  return Math.max(SPLIT_ZOOM_MIN, round2(zoom - SPLIT_ZOOM_STEP));
}

export function splitZoomIn(zoom: number): number {
  return Math.min(SPLIT_ZOOM_MAX, round2(zoom + SPLIT_ZOOM_STEP));
}
