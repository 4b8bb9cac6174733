// The page organizer's grid as plain data: the arrangement (one source page
// number per card, in card order) and the selection (card positions in the
// order they were picked), with the edits the tool row and the drag make.

/** How far (in pixels, straight line) a press must travel before it is a drag. */
export const DRAG_THRESHOLD_PX = 5;

export function initialArrangement(pageCount: number): number[] {
  return Array.from({ length: Math.max(0, pageCount) }, (_, i) => i + 1);
}

/** Whether the pointer has left the press position by more than the threshold. */
export function isDragDistance(fromX: number, fromY: number, x: number, y: number): boolean {
  return Math.hypot(x - fromX, y - fromY) > DRAG_THRESHOLD_PX;
}

/**
 * The card `from` taken out and put in at position `to`, counted after the
 * removal: dragged forward it lands just after the target card, dragged
 * backward just before it.
 */
export function moveCard(arrangement: readonly number[], from: number, to: number): number[] {
  const next = [...arrangement];
  const [moved] = next.splice(from, 1);
  next.splice(to, 0, moved);
  return next;
}

export interface CardBox {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** The first card (in position order) whose box holds the point, edges included; null for none. */
export function dropTargetAt(boxes: ReadonlyArray<CardBox | null>, x: number, y: number): number | null {
  const found = boxes.findIndex((b) => b !== null && x >= b.left && x <= b.right && y >= b.top && y <= b.bottom);
  return found < 0 ? null : found;
}

/** The selection with card `index` added at its end, or taken out. */
export function toggleSelection(selection: readonly number[], index: number): number[] {
  return selection.includes(index) ? selection.filter((i) => i !== index) : [...selection, index];
}

/** Every selected card followed directly by a copy of itself. */
export function duplicateSelected(arrangement: readonly number[], selection: readonly number[]): number[] {
  const chosen = new Set(selection);
  return arrangement.flatMap((page, index) => (chosen.has(index) ? [page, page] : [page]));
}

/** The arrangement without the selected cards; null when that would leave no card. */
export function removeSelected(arrangement: readonly number[], selection: readonly number[]): number[] | null {
  const chosen = new Set(selection.filter((i) => i >= 0 && i < arrangement.length));
  if (selection.length >= arrangement.length || chosen.size >= arrangement.length) return null;
  return arrangement.filter((_, index) => !chosen.has(index));
}

/** Source pages of the selected cards in the order they were selected (for rotating). */
export function pagesInSelectionOrder(arrangement: readonly number[], selection: readonly number[]): number[] {
  return selection.filter((i) => i >= 0 && i < arrangement.length).map((i) => arrangement[i]);
}

/** Source pages of the selected cards in card order (for extracting); repeats stay. */
export function pagesInCardOrder(arrangement: readonly number[], selection: readonly number[]): number[] {
  const chosen = new Set(selection);
  return arrangement.filter((_, index) => chosen.has(index));
}

/** How many of the first pages the cards show pictures of; the rest show their number. */
export const THUMBNAIL_PAGE_LIMIT = 40;
