import { describe, expect, it } from 'vitest';
import { DrawnPages, pagesAroundView, pagesToDraw, type SlotBox } from '../../src/viewer/lazyPages';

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

describe('pagesAroundView', () => {
  // A column of 100 pages 100 high with gaps of 10, and a grid of the same in
  // rows of two (left at 0..100, right at 120..220).
  const column = (i: number): SlotBox => ({ page: i + 1, top: i * 110, bottom: i * 110 + 100, left: 0, right: 100 });
  const grid = (i: number): SlotBox => {
    const row = Math.floor(i / 2);
    const left = (i % 2) * 120;
    return { page: i + 1, top: row * 110, bottom: row * 110 + 100, left, right: left + 100 };
  };
  it.each([
    ['the top of the column', column, 1, { top: 0, bottom: 150, left: 0, right: 300 }, [1, 2], [1, 2, 3]],
    ['a view between two pages meets neither gap', column, 1, { top: 1105, bottom: 1205 }, [11], [10, 11, 12]],
    ['a page ending where the view starts is not in it', column, 1, { top: 1100, bottom: 1150 }, [11], [10, 11]],
    ['the end of the column', column, 1, { top: 10900, bottom: 11000 }, [100], [99, 100]],
    ['a row whose second page starts above the near area', grid, 2, { top: 1150, bottom: 1250 }, [21, 22, 23, 24], [19, 20, 21, 22, 23, 24, 25, 26]],
    ['a column scrolled out of view sideways', grid, 2, { top: 0, bottom: 100, left: 110, right: 300 }, [2], [2, 4]],
  ])('%s', (_name, slotAt, rowLength, view, visible, near) => {
    const full = { left: 0, right: 300, ...view };
    expect(pagesAroundView(100, slotAt, full, rowLength)).toEqual({ visible, near });
  });

  it('reads only the slots around the view', () => {
    const read = new Set<number>();
    pagesAroundView(100, (i) => (read.add(i), column(i)), { top: 5500, bottom: 5600, left: 0, right: 100 }, 1);
    expect(read.size).toBeLessThan(15);
  });
});

describe('DrawnPages.show', () => {
  it('replaces what is on screen and notifies the pages whose drawing changes', () => {
    const pages = new DrawnPages();
    const calls: number[] = [];
    for (let p = 1; p <= 20; p++) pages.subscribe(p, () => calls.push(p));
    pages.show([1], [1, 2]);
    expect(calls.sort((a, b) => a - b)).toEqual([1, 2]);
    calls.length = 0;
    // A jump far on: the old pages go, the new ones and the page after come.
    pages.show([10], [9, 10, 11]);
    expect(calls.sort((a, b) => a - b)).toEqual([1, 2, 9, 10, 11]);
    expect(pages.isVisible(10)).toBe(true);
    expect(pages.isVisible(1)).toBe(false);
  });
});
