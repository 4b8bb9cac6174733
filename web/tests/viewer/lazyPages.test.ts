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
