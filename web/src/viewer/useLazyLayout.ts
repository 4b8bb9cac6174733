// Works out which pages of a long layout are on screen or within one screen
// of it, and keeps the drawn-page set of `DrawnPages` up to date. The slots'
// offsets are read around the view on each scroll, as the current page's
// follower does, instead of watching every slot of the layout: watchers over
// a thousand slots cost each frame of a scroll, and report a frame later.
import { useEffect, useMemo } from 'react';
import { DrawnPages, pagesAroundView, type SlotBox } from './lazyPages';

export interface LazyLayout {
  pages: DrawnPages | null;
}

function slotBox(element: Element): SlotBox {
  const slot = element as HTMLElement;
  return {
    page: Number(slot.dataset.pageNumber),
    top: slot.offsetTop,
    bottom: slot.offsetTop + slot.offsetHeight,
    left: slot.offsetLeft,
    right: slot.offsetLeft + slot.offsetWidth,
  };
}

/**
 * `pagesBox` holds the page slots (elements with `data-page-number`), laid
 * out in the scrolling area `scrollArea`, which is their offset parent.
 */
export function useLazyLayout(
  enabled: boolean,
  scrollArea: HTMLElement | null,
  pagesBox: HTMLElement | null,
  resetKey: string,
  rowLength: number,
): LazyLayout {
  const pages = useMemo(() => (enabled ? new DrawnPages() : null), [enabled, resetKey]);

  useEffect(() => {
    if (!pages || !scrollArea || !pagesBox) return;
    let frame = 0;
    const look = () => {
      if (frame) cancelAnimationFrame(frame);
      frame = 0;
      const slots = pagesBox.children;
      const view = {
        top: scrollArea.scrollTop,
        bottom: scrollArea.scrollTop + scrollArea.clientHeight,
        left: scrollArea.scrollLeft,
        right: scrollArea.scrollLeft + scrollArea.clientWidth,
      };
      const { visible, near } = pagesAroundView(slots.length, (i) => slotBox(slots[i]), view, rowLength);
      pages.show(visible, near);
    };
    // Sizes change without a scroll (a zoom, a page drawn at its own size,
    // the window resized, slots added): looked at once the layout settles.
    const later = () => {
      if (!frame) frame = requestAnimationFrame(look);
    };
    // The scroll event comes once a frame, before it is drawn.
    scrollArea.addEventListener('scroll', look, { passive: true });
    const resized = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(later);
    resized?.observe(scrollArea);
    resized?.observe(pagesBox);
    const added = new MutationObserver(later);
    added.observe(pagesBox, { childList: true });
    later();
    return () => {
      scrollArea.removeEventListener('scroll', look);
      resized?.disconnect();
      added.disconnect();
      if (frame) cancelAnimationFrame(frame);
      pages.reset();
    };
  }, [pages, scrollArea, pagesBox, rowLength]);

  return { pages };
}
