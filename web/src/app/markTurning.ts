// Marks are stored as fractions of the page as displayed. When a page turns,
// the content under a mark moves, so the mark must turn with it: otherwise a
// highlight or a redaction box covers other words after the turn, and the
// words a redaction was meant to remove stay in the saved file.
import type { AnnotationItem, AnnotationKind, AnnotationPoint } from '../backend/records';
import { pageBoxFromTextFrame, type Box } from '../viewer/pageGeometry';

/** A clockwise turn of the displayed page. */
export type QuarterTurn = 0 | 90 | 180 | 270;

/** The displayed page's size before the turn, in any one unit (points). */
export interface PageShape {
  width: number;
  height: number;
}

/** Degrees as the ribbon and sidebar pass them (90, -90, 180, ...) as a clockwise quarter turn. */
export function quarterTurnOf(degrees: number): QuarterTurn {
  const turn = ((Math.round(degrees / 90) * 90) % 360 + 360) % 360;
  return turn as QuarterTurn;
}

/** Marks that cover page content: their box (and ink's points) turn with it. */
const COVERING_KINDS: ReadonlySet<AnnotationKind> = new Set([
  'highlight',
  'underline',
  'strikethrough',
  'rect',
  'ellipse',
  'redact',
  'ink',
]);

/** Whether the mark keeps its size in points and only its centre follows a turn. */
export function isUprightMark(mark: Pick<AnnotationItem, 'kind'>): boolean {
  return !COVERING_KINDS.has(mark.kind);
}

export function turnPoint(point: AnnotationPoint, turn: QuarterTurn): AnnotationPoint {
  switch (turn) {
    case 90:
      return { x: 1 - point.y, y: point.x };
    case 180:
      return { x: 1 - point.x, y: 1 - point.y };
    case 270:
      return { x: point.y, y: 1 - point.x };
    default:
      return point;
  }
}

export function turnBox(box: Box, turn: QuarterTurn): Box {
  // The same turn the viewer gives a box laid out in a turned line's frame.
  return pageBoxFromTextFrame(box, (turn / 90) as 0 | 1 | 2 | 3);
}

/**
 * An upright mark (text, a stamp, a picture) is not drawn turned: it keeps its
 * size in points, and its centre goes where the content under it went. On a
 * quarter turn the page's width and height swap, so its fractions change.
 */
function turnUprightBox(box: Box, turn: QuarterTurn, page: PageShape): Box {
  const centre = turnPoint({ x: box.x + box.width / 2, y: box.y + box.height / 2 }, turn);
  const sideways = turn === 90 || turn === 270;
  const width = sideways ? (box.width * page.width) / page.height : box.width;
  const height = sideways ? (box.height * page.height) / page.width : box.height;
  return { x: centre.x - width / 2, y: centre.y - height / 2, width, height };
}

/**
 * The mark as it stands on its page after the page turned. `page` is the
 * page's displayed size before the turn; it is read only for upright marks
 * on a quarter turn.
 */
export function turnMark(mark: AnnotationItem, turn: QuarterTurn, page: PageShape | null): AnnotationItem {
  if (turn === 0) return mark;
  const box: Box = { x: mark.x, y: mark.y, width: mark.width, height: mark.height };
  const turned: AnnotationItem = { ...mark };
  if (isUprightMark(mark)) {
    // Without the page's size a square page is the best guess; callers that know it pass it.
    Object.assign(turned, turnUprightBox(box, turn, page ?? { width: 1, height: 1 }));
  } else {
    Object.assign(turned, turnBox(box, turn));
  }
  if (mark.points) turned.points = mark.points.map((point) => turnPoint(point, turn));
  // The page text a text edit covers is content: its box turns with the page.
  if (mark.origX != null && mark.origY != null && mark.origWidth != null && mark.origHeight != null) {
    const original = turnBox({ x: mark.origX, y: mark.origY, width: mark.origWidth, height: mark.origHeight }, turn);
    turned.origX = original.x;
    turned.origY = original.y;
    turned.origWidth = original.width;
    turned.origHeight = original.height;
  }
  return turned;
}
