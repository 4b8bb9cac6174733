// Watches which pages of a long layout are on screen or within one screen
// of it, and keeps the drawn-page set of `DrawnPages` up to date.
import { useCallback, useEffect, useMemo, useRef } from 'react';
import { DrawnPages } from './lazyPages';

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

  useEffect(() => {
    if (!pages || !scrollArea) return;
    const report = (kind: 'visible' | 'near') => (entries: IntersectionObserverEntry[]) => {
      const change = new Map<number, boolean>();
      for (const entry of entries) change.set(pageOf(entry.target), entry.isIntersecting);
      pages.update({ [kind]: change });
    };
    const visible = new IntersectionObserver(report('visible'), { root: scrollArea });
    const near = new IntersectionObserver(report('near'), { root: scrollArea, rootMargin: '100% 0px 100% 0px' });
    observers.current = { visible, near };
    for (const element of elements.current) {
      visible.observe(element);
      near.observe(element);
    }
    return () => {
      visible.disconnect();
      near.disconnect();
      observers.current = null;
      pages.reset();
    };
  }, [pages, scrollArea]);

  const observe = useCallback((element: HTMLElement | null) => {
    if (!element) return;
    elements.current.add(element);
    observers.current?.visible.observe(element);
    observers.current?.near.observe(element);
  }, []);

  // Elements that left the layout are forgotten on the next change of it.
  useEffect(() => {
    for (const element of Array.from(elements.current)) {
      if (!element.isConnected) {
        elements.current.delete(element);
        observers.current?.visible.unobserve(element);
        observers.current?.near.unobserve(element);
      }
    }
  });

  return { pages, observe };
}
