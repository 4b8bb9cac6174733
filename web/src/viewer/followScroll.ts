// In the long layouts the current page is the page being read: the one that
// fills most of the view, followed as the user scrolls. Scrolls the viewer
// makes itself (bringing a page or a search hit into view) are not followed
// until the user next scrolls, presses a key or a button, so that a page the
// user went to stays current even when a neighbour shows more of itself.
import { useEffect, useRef } from 'react';

export interface Extent {
  top: number;
  bottom: number;
  left: number;
  right: number;
}

export interface SlotExtent extends Extent {
  page: number;
}

const overlap = (a0: number, a1: number, b0: number, b1: number) => Math.max(0, Math.min(a1, b1) - Math.max(a0, b0));

/**
 * The page whose box covers most of the view; the current page when it
 * covers as much as any other (so a tie never moves it), else the first of
 * those that cover most. Null when no page is in view.
 */
export function pageFillingView(slots: readonly SlotExtent[], view: Extent, current: number): number | null {
  let best: number | null = null;
  let bestArea = 0;
  let currentArea = 0;
  for (const slot of slots) {
    const area = overlap(slot.top, slot.bottom, view.top, view.bottom) * overlap(slot.left, slot.right, view.left, view.right);
    if (slot.page === current) currentArea = area;
    if (area > bestArea) {
      best = slot.page;
      bestArea = area;
    }
  }
  if (best === null) return null;
  // Half a pixel row of a page is no reason to leave it.
  return currentArea > 0 && currentArea >= bestArea - 1 ? current : best;
}

/**
 * The index of the first slot (in layout order, tops never decreasing) that
 * can reach `viewTop`: the last one starting at or above it, less `rowLength`
 * - 1 so that a row's first page is not skipped.
 */
export function firstSlotInView(tops: (index: number) => number, count: number, viewTop: number, rowLength: number): number {
  let low = 0;
  let high = count - 1;
  let found = 0;
  while (low <= high) {
    const middle = (low + high) >> 1;
    if (tops(middle) <= viewTop) {
      found = middle;
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  return Math.max(0, found - (rowLength - 1));
}

/** The page slots of the layout that the view shows, read from the page without touching the others. */
function slotsInView(scrollArea: HTMLElement, pages: HTMLElement, rowLength: number): { slots: SlotExtent[]; view: Extent } {
  const area = scrollArea.getBoundingClientRect();
  const view = { top: area.top, bottom: area.top + scrollArea.clientHeight, left: area.left, right: area.left + scrollArea.clientWidth };
  const children = pages.children;
  const slots: SlotExtent[] = [];
  if (children.length === 0) return { slots, view };
  const offsetTop = (i: number) => (children[i] as HTMLElement).offsetTop;
  const start = firstSlotInView(offsetTop, children.length, scrollArea.scrollTop, rowLength);
  for (let i = start; i < children.length; i++) {
    const element = children[i] as HTMLElement;
    const r = element.getBoundingClientRect();
    if (r.top > view.bottom) break;
    const page = Number(element.dataset.pageNumber);
    if (Number.isFinite(page)) slots.push({ page, top: r.top, bottom: r.bottom, left: r.left, right: r.right });
  }
  return { slots, view };
}

export interface FollowScroll {
  /** Called by whatever scrolls the view on the viewer's own account. */
  markOwnScroll(): void;
}

const USER_INPUT = ['wheel', 'keydown', 'mousedown', 'touchstart'] as const;

/**
 * While `enabled`, each scroll of `scrollArea` (one look per frame) makes the
 * page filling most of the view current through `follow`.
 */
export function useFollowScroll(
  scrollArea: HTMLElement | null,
  pages: HTMLElement | null,
  enabled: boolean,
  rowLength: number,
  currentPage: () => number,
  follow: (page: number) => void,
): FollowScroll {
  const own = useRef(false);
  const latest = useRef({ currentPage, follow });
  latest.current = { currentPage, follow };

  useEffect(() => {
    if (!enabled || !scrollArea || !pages) return;
    let frame = 0;
    const look = () => {
      frame = 0;
      if (own.current) return;
      const { slots, view } = slotsInView(scrollArea, pages, rowLength);
      const current = latest.current.currentPage();
      const page = pageFillingView(slots, view, current);
      if (page !== null && page !== current) latest.current.follow(page);
    };
    const onScroll = () => {
      if (!frame) frame = requestAnimationFrame(look);
    };
    const onUserInput = () => {
      own.current = false;
    };
    scrollArea.addEventListener('scroll', onScroll, { passive: true });
    for (const type of USER_INPUT) window.addEventListener(type, onUserInput, { capture: true, passive: true });
    return () => {
      scrollArea.removeEventListener('scroll', onScroll);
      for (const type of USER_INPUT) window.removeEventListener(type, onUserInput, { capture: true });
      if (frame) cancelAnimationFrame(frame);
    };
  }, [enabled, scrollArea, pages, rowLength]);

  return useRef<FollowScroll>({
    markOwnScroll: () => {
      own.current = true;
    },
  }).current;
}
