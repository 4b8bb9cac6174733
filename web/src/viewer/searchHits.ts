// Where a search query sits on the active page. Matches are found inside one
// text item at a time (a query split over two items is not found), ignoring
// letter case, left to right without overlapping. Each box is laid out along
// its text, upright in the text's own frame, and then turned with the page,
// so hits on a turned page (or turned text) lie over their words.
import { pageBoxFromTextFrame, placeTextItem, type PageTextItem, type PageViewportLike } from './pageGeometry';

/** Fractions of the page box. */
export interface SearchHitBox {
  left: number;
  top: number;
  width: number;
  height: number;
}

function matchIndexes(text: string, query: string): number[] {
  const found: number[] = [];
  let from = 0;
  for (;;) {
    const at = text.indexOf(query, from);
    if (at < 0) return found;
    found.push(at);
    from = at + query.length;
  }
}

export function searchHitBoxes(
  items: readonly PageTextItem[],
  query: string,
  viewport: PageViewportLike,
  zoom: number,
): SearchHitBox[] {
  const q = query.trim().toLowerCase();
  if (!q) return [];
  const boxes: SearchHitBox[] = [];
  for (const item of items) {
    if (!item.str) continue;
    const indexes = matchIndexes(item.str.toLowerCase(), q);
    if (indexes.length === 0) continue;
    const place = placeTextItem(item, viewport, zoom);
    const length = item.str.length;
    for (const i of indexes) {
      const left = place.left + (length ? (place.width * i) / length : 0);
      const width = Math.max(12, length ? (place.width * q.length) / length : place.width);
      const top = place.top;
      const height = Math.max(10, 1.15 * place.height);
      const turned = pageBoxFromTextFrame(
        {
          x: Math.max(0, left / place.frameWidth),
          y: Math.max(0, top / place.frameHeight),
          width: Math.min(1, width / place.frameWidth),
          height: Math.min(1, height / place.frameHeight),
        },
        place.turn,
      );
      boxes.push({ left: Math.max(0, turned.x), top: Math.max(0, turned.y), width: turned.width, height: turned.height });
    }
  }
  return boxes;
}
