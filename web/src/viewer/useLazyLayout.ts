// Watches which pages of a long layout are on screen or within one screen
// of it, and keeps the drawn-page set of `DrawnPages` up to date.
import { useCallback, useEffect, useMemo, useRef } from 'react';
import { DrawnPages, NEAR_MARGIN } from './lazyPages';

export interface LazyLayout {
  pages: DrawnPages | null;
  /** The ref callback each page element of the layout registers with. */
  observe: (element: HTMLElement | null) => void;
}

const pageOf = (element: Element) => Number((element as HTMLElement).dataset.pageNumber);

export function useLazyLayout(enabled: boolean, scrollArea: HTMLElement | null, resetKey: string): LazyLayout {
  const pages = useMemo(() => (enabled ? new DrawnPages() : null), [enabled, resetKey]);
  const observers = useRef<{ visible: IntersectionObserver; near: IntersectionObserver } | null>(null);
  const elements = useRef(new Set<HTMLElement>());
  const byPage = useRef(new Map<number, HTMLElement>());

  useEffect(() => {
    if (!pages || !scrollArea) return;
    const report = (kind: 'visible' | 'near') => (entries: IntersectionObserverEntry[]) => {
      const change = new Map<number, boolean>();
      for (const entry of entries) change.set(pageOf(entry.target), entry.isIntersecting);
      pages.update({ [kind]: change });
    };
    const visible = new IntersectionObserver(report('visible'), { root: scrollArea });
    const near = new IntersectionObserver(report('near'), { root: scrollArea, rootMargin: NEAR_MARGIN });
    observers.current = { visible, near };
    for (const element of elements.current) {
      visible.observe(element);
      near.observe(element);
    }
    pages.measureWith(() => {
      if (!scrollArea.isConnected) return null;
      const area = scrollArea.getBoundingClientRect();
      const top = area.top + scrollArea.clientTop;
      const left = area.left + scrollArea.clientLeft;
      return {
        view: { top, left, bottom: top + scrollArea.clientHeight, right: left + scrollArea.clientWidth },
        boxOf: (page) => {
          const element = byPage.current.get(page);
          return element?.isConnected ? element.getBoundingClientRect() : null;
        },
      };
    });
    // The watchers report after the frame of a scroll; the pages it took away
    // are let go at once, so the old place's pictures are not held beside the new.
    scrollArea.addEventListener('scroll', pages.settle, { passive: true });
    return () => {
      scrollArea.removeEventListener('scroll', pages.settle);
      pages.measureWith(null);
      visible.disconnect();
      near.disconnect();
      observers.current = null;
      pages.reset();
    };
  }, [pages, scrollArea]);

  const observe = useCallback((element: HTMLElement | null) => {
    if (!element) return;
    elements.current.add(element);
    byPage.current.set(pageOf(element), element);
    observers.current?.visible.observe(element);
    observers.current?.near.observe(element);
  }, []);

  // Elements that left the layout are forgotten on the next change of it.
  useEffect(() => {
    for (const element of Array.from(elements.current)) {
      if (!element.isConnected) {
        elements.current.delete(element);
        const page = pageOf(element);
        if (byPage.current.get(page) === element) byPage.current.delete(page);
        observers.current?.visible.unobserve(element);
        observers.current?.near.unobserve(element);
      }
    }
  });

  return { pages, observe };
}
