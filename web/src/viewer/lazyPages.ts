// In the continuous layouts only the pages on screen and a few around them
// hold a drawn canvas; the rest show their placeholder, so a long document
// costs memory for what is seen, not for its length.

/** Pages kept drawn on each side of those on screen, when they are within one screen. */
export const NEAR_PAGES_EACH_SIDE = 3;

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
