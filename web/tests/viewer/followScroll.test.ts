import { describe, expect, it } from 'vitest';
import { firstSlotInView, pageFillingView, type SlotExtent } from '../../src/viewer/followScroll';

// A column of pages 600 px high with 16 px between them, 800 px wide.
const column = (count: number, height = 600, gap = 16): SlotExtent[] =>
  Array.from({ length: count }, (_, i) => ({ page: i + 1, top: i * (height + gap), bottom: i * (height + gap) + height, left: 0, right: 800 }));
const view = (top: number, height = 700) => ({ top, bottom: top + height, left: 0, right: 800 });

describe('the page that fills most of the view', () => {
  const pages = column(100);
  it.each([
    ['page 64 at the top of the view', view(63 * 616), 100, 64],
    ['most of page 64, a little of 65', view(63 * 616 + 100), 1, 64],
    ['more of 65 than of 64', view(63 * 616 + 400), 64, 65],
    // The view centred on the gap between pages 64 and 65.
    ['the current page as much in view as another keeps its place', view(63 * 616 + 608 - 350), 65, 65],
    ['a tie without the current page goes to the first', view(63 * 616 + 608 - 350), 1, 64],
    ['nothing in view', view(-2000), 3, null],
  ])('%s', (_, shown, current, page) => {
    expect(pageFillingView(pages, shown, current)).toBe(page);
  });

  it('keeps the last page when the view shows several whole pages at the end', () => {
    const small = column(100, 200);
    const end = view(small[99].bottom - 1000, 1000);
    expect(pageFillingView(small, end, 100)).toBe(100);
    // Page 96 shows in part, 97 to 100 whole.
    expect(pageFillingView(small, end, 60)).toBe(97);
  });

  it('counts only what lies across the view in a grid of two columns', () => {
    const grid: SlotExtent[] = [
      { page: 1, top: 0, bottom: 600, left: 0, right: 400 },
      { page: 2, top: 0, bottom: 600, left: 420, right: 820 },
    ];
    // The view shows all of page 1 and a sliver of page 2.
    expect(pageFillingView(grid, { top: 0, bottom: 600, left: 0, right: 450 }, 2)).toBe(1);
  });
});

describe('the first slot to look at', () => {
  const tops = [0, 616, 1232, 1848, 2464];
  it.each([
    [0, 1, 0],
    [615, 1, 0],
    [616, 1, 1],
    [2000, 1, 3],
    [99999, 1, 4],
    [2000, 2, 2],
    [0, 2, 0],
  ])('a view from %i in rows of %i starts at slot %i', (viewTop, row, index) => {
    expect(firstSlotInView((i) => tops[i], tops.length, viewTop, row)).toBe(index);
  });
});
