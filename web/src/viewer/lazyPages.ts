// In the continuous layouts only the pages on screen and a few around them
// hold a drawn canvas; the rest show their placeholder, so a long document
// costs memory for what is seen, not for its length.

/** Pages kept drawn on each side of those on screen, when they are within one screen. */
export const NEAR_PAGES_EACH_SIDE = 3;

/** How far above and below the view a page counts as near: one view's height. */
export const NEAR_MARGIN = '100% 0px 100% 0px';

/** A box in the view's coordinates. */
export interface Box {
  top: number;
  bottom: number;
  left: number;
  right: number;
}

/**
 * Pixels a page may lie beyond an area and still count as in it: the
 * visibility watchers count a page touching the edge, and measure it their
 * own way, so a page is let go early only when they are sure to agree.
 */
const EDGE_SLACK = 1;

const outside = (box: Box, area: Box) =>
  box.bottom < area.top - EDGE_SLACK || box.top > area.bottom + EDGE_SLACK || box.right < area.left - EDGE_SLACK || box.left > area.right + EDGE_SLACK;

/**
 * The pages to keep drawn: every visible page, the page just after them
 * however tall the pages (it is drawn before a scroll of a screen reaches
 * it), and of the pages within one screen of the visible area the closest
 * few before and after it.
 */
export function pagesToDraw(visible: Iterable<number>, near: Iterable<number>, eachSide = NEAR_PAGES_EACH_SIDE): Set<number> {
  const keep = new Set(visible);
  if (keep.size === 0) return keep;
  let first = Infinity;
  let last = -Infinity;
  for (const page of keep) {
    first = Math.min(first, page);
    last = Math.max(last, page);
  }
  const before: number[] = [];
  const after: number[] = [];
  for (const page of near) {
    if (keep.has(page)) continue;
    if (page < first) before.push(page);
    else if (page > last) after.push(page);
  }
  before.sort((a, b) => b - a);
  after.sort((a, b) => a - b);
  for (const page of before.slice(0, eachSide)) keep.add(page);
  for (const page of after.slice(0, eachSide)) keep.add(page);
  // A page past the last has no slot to draw into.
  keep.add(last + 1);
  return keep;
}

/**
 * Which pages are on screen and near it, kept outside React so that a scroll
 * over a long document re-renders only the pages whose state changes.
 */
export class DrawnPages {
  private visible = new Set<number>();
  private near = new Set<number>();
  private drawn = new Set<number>();
  private readonly listeners = new Map<number, Set<() => void>>();
  private geometry: (() => { boxOf: (page: number) => Box | null; view: Box } | null) | null = null;

  update(change: { visible?: Map<number, boolean>; near?: Map<number, boolean> }): void {
    for (const [page, on] of change.visible ?? []) on ? this.visible.add(page) : this.visible.delete(page);
    for (const [page, on] of change.near ?? []) on ? this.near.add(page) : this.near.delete(page);
    const next = pagesToDraw(this.visible, this.near);
    const changed: number[] = [];
    for (const page of next) if (!this.drawn.has(page)) changed.push(page);
    for (const page of this.drawn) if (!next.has(page)) changed.push(page);
    this.drawn = next;
    for (const page of changed) this.listeners.get(page)?.forEach((notify) => notify());
  }

  /**
   * Lets go, of the pages last reported on screen or near it, those now
   * beyond the near area (`boxOf` gives a page's box, null when it has none),
   * so a page scrolled away gives its picture back in the frame of the scroll
   * itself: the watchers report only after that frame, and until then the
   * pictures of the old place and the new one would be held together.
   * Nothing is added and no page still near is let go (one that left the view
   * may be back in it before the watchers report): the watchers decide those.
   */
  leave(boxOf: (page: number) => Box | null, view: Box): void {
    const height = view.bottom - view.top;
    const nearArea = { ...view, top: view.top - height, bottom: view.bottom + height };
    const leaves = (page: number) => {
      const box = boxOf(page);
      if (!box || !outside(box, nearArea)) return false;
      // The page just after those in view stays drawn however far it reaches.
      const before = box.top > nearArea.bottom ? boxOf(page - 1) : null;
      return !before || outside(before, view);
    };
    const changed: number[] = [];
    for (const page of new Set([...this.near, ...this.visible])) {
      if (!leaves(page)) continue;
      this.visible.delete(page);
      this.near.delete(page);
      if (this.drawn.delete(page)) changed.push(page);
    }
    for (const page of changed) this.listeners.get(page)?.forEach((notify) => notify());
  }

  /** Where the pages and the view are now, read by `settle`; null: not on screen. */
  measureWith(geometry: (() => { boxOf: (page: number) => Box | null; view: Box } | null) | null): void {
    this.geometry = geometry;
  }

  /**
   * Lets go of the pages the view has left since the watchers last reported
   * (see `leave`): called on each scroll, and before a new picture is shown,
   * so that the pictures held never outgrow the view's needs, not even for
   * the moment before the watchers report.
   */
  readonly settle = (): void => {
    const now = this.geometry?.();
    if (now) this.leave(now.boxOf, now.view);
  };

  reset(): void {
    const was = [...this.drawn];
    this.visible.clear();
    this.near.clear();
    this.drawn.clear();
    for (const page of was) this.listeners.get(page)?.forEach((notify) => notify());
  }

  isDrawn(page: number): boolean {
    return this.drawn.has(page);
  }

  isVisible(page: number): boolean {
    return this.visible.has(page);
  }

  get drawnCount(): number {
    return this.drawn.size;
  }

  subscribe(page: number, notify: () => void): () => void {
    let set = this.listeners.get(page);
    if (!set) this.listeners.set(page, (set = new Set()));
    set.add(notify);
    return () => {
      set!.delete(notify);
      if (set!.size === 0) this.listeners.delete(page);
    };
  }
}
