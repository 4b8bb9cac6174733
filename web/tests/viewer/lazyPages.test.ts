import { describe, expect, it } from 'vitest';
import { DrawnPages, pagesToDraw } from '../../src/viewer/lazyPages';

describe('pagesToDraw', () => {
  it.each([
    ['nothing on screen draws nothing', [], [1, 2, 3], []],
    ['visible pages and their near neighbours', [5, 6], [3, 4, 5, 6, 7, 8], [3, 4, 5, 6, 7, 8]],
    ['at most three near pages each side', [10], [4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15], [7, 8, 9, 10, 11, 12, 13]],
    ['the page just after, even beyond one screen', [10], [], [10, 11]],
  ])('%s', (_name, visible, near, drawn) => {
    expect([...pagesToDraw(visible, near)].sort((a, b) => a - b)).toEqual(drawn);
  });
});

describe('DrawnPages', () => {
  it('notifies exactly the pages whose drawing changes', () => {
    const pages = new DrawnPages();
    const calls: number[] = [];
    for (let p = 1; p <= 20; p++) pages.subscribe(p, () => calls.push(p));
    pages.update({ visible: new Map([[1, true]]), near: new Map([[1, true], [2, true]]) });
    expect(calls.sort((a, b) => a - b)).toEqual([1, 2]);
    calls.length = 0;
    // Scrolling on: page 1 leaves, 3 comes near.
    pages.update({ visible: new Map([[1, false], [2, true]]), near: new Map([[1, false], [3, true]]) });
    expect(calls.sort((a, b) => a - b)).toEqual([1, 3]);
    expect(pages.isDrawn(1)).toBe(false);
    expect(pages.drawnCount).toBe(2);
    calls.length = 0;
    // And on, past a screen of nothing near: the page after is drawn all the same.
    pages.update({ visible: new Map([[2, false], [4, true]]), near: new Map([[2, false], [3, false]]) });
    expect(calls.sort((a, b) => a - b)).toEqual([2, 3, 4, 5]);
    calls.length = 0;
    pages.reset();
    expect(calls.sort((a, b) => a - b)).toEqual([4, 5]);
  });
});

describe('DrawnPages over a scroll', () => {
  // Pages taller than the view, a screen at a time, as a reader pages down:
  // the scroll itself lets pages go at once, the watchers report a frame
  // later. At no moment between may more than two pages beyond those on
  // screen hold a picture.
  const PAGE = 911;
  const GAP = 10;
  const VIEW = 641;
  const COUNT = 40;
  const boxOf = (page: number, scrollTop: number) => {
    const top = (page - 1) * (PAGE + GAP) - scrollTop;
    return { top, bottom: top + PAGE, left: 0, right: 700 };
  };
  const view = { top: 0, bottom: VIEW, left: 0, right: 700 };
  const meets = (box: { top: number; bottom: number }, top: number, bottom: number) => box.bottom >= top && box.top <= bottom;
  const onScreen = (scrollTop: number) => {
    const pages: number[] = [];
    for (let p = 1; p <= COUNT; p++) if (meets(boxOf(p, scrollTop), 0, VIEW)) pages.push(p);
    return pages;
  };
  /** What the watchers report for a scroll position: every page's state. */
  const watch = (scrollTop: number) => {
    const visible = new Map<number, boolean>();
    const near = new Map<number, boolean>();
    for (let p = 1; p <= COUNT; p++) {
      const box = boxOf(p, scrollTop);
      visible.set(p, meets(box, 0, VIEW));
      near.set(p, meets(box, -VIEW, 2 * VIEW));
    }
    return { visible, near };
  };
  const beyond = (pages: DrawnPages, scrollTop: number) => {
    let drawn = 0;
    for (let p = 1; p <= COUNT + 1; p++) if (pages.isDrawn(p)) drawn++;
    return drawn - onScreen(scrollTop).length;
  };

  it.each([
    ['down', 0, VIEW],
    ['up', (COUNT - 2) * (PAGE + GAP), -VIEW],
    ['down by half a screen', 0, VIEW / 2],
  ])('holds at most two pictures beyond the view at every moment, paging %s', (_name, start, step) => {
    const pages = new DrawnPages();
    pages.update(watch(start));
    const worst: number[] = [];
    const drawnNow = () => new Set(Array.from({ length: COUNT + 1 }, (_, i) => i + 1).filter((p) => pages.isDrawn(p)));
    for (let scrollTop = start + step; scrollTop >= 0 && scrollTop <= (COUNT - 2) * (PAGE + GAP); scrollTop += step) {
      const held = drawnNow();
      pages.leave((page) => boxOf(page, scrollTop), view);
      worst.push(beyond(pages, scrollTop));
      const kept = drawnNow();
      pages.update(watch(scrollTop));
      worst.push(beyond(pages, scrollTop));
      // No picture let go at the scroll is wanted again once the watchers report.
      for (const page of drawnNow()) if (held.has(page)) expect(kept.has(page), `page ${page} at ${scrollTop}`).toBe(true);
      // Every page on screen is drawn once the watchers have reported.
      for (const page of onScreen(scrollTop)) expect(pages.isDrawn(page)).toBe(true);
    }
    expect(Math.max(...worst)).toBeLessThanOrEqual(2);
  });

  it('lets go neither a page it cannot measure nor one that is less than a pixel out', () => {
    const pages = new DrawnPages();
    pages.update(watch(0));
    pages.leave((page) => (page === 1 ? null : boxOf(page, 3000)), view);
    expect(pages.isDrawn(1)).toBe(true);
    expect(pages.isDrawn(2)).toBe(false);
    // Page 1 ends half a pixel above the near area: the watchers have the last word.
    pages.update(watch(0));
    pages.leave((page) => boxOf(page, PAGE + 0.5 + VIEW), view);
    expect(pages.isDrawn(1)).toBe(true);
    pages.leave((page) => boxOf(page, PAGE + 2 + VIEW), view);
    expect(pages.isDrawn(1)).toBe(false);
  });
});
