import { describe, expect, it } from 'vitest';
import {
  canStepBack,
  canStepForward,
  FRESH_VIEW_HISTORY,
  parsePageBox,
  recordShownPage,
  stepViewHistory,
  type ViewHistory,
} from '../../src/panels/viewHistory';

/** Drives the walk as the bar does: page changes are recorded, steps turn pages. */
function walker(numPages = 10) {
  let history: ViewHistory = FRESH_VIEW_HISTORY;
  let page = 1;
  const show = (next: number) => {
    const clamped = Math.min(numPages, Math.max(1, next));
    if (clamped === page) return;
    page = clamped;
    history = recordShownPage(history, page);
  };
  const step = (delta: -1 | 1) => {
    const result = stepViewHistory(history, delta, page, (p) => Math.min(numPages, Math.max(1, p)));
    history = result.history;
    if (result.goTo !== null) show(result.goTo);
  };
  return {
    show,
    back: () => step(-1),
    forward: () => step(1),
    get page() {
      return page;
    },
    get buttons() {
      return [canStepBack(history), canStepForward(history)];
    },
  };
}

describe('visited pages', () => {
  it('walks back and forward, and a new page drops the later entries', () => {
    const w = walker();
    w.show(4);
    w.show(9);
    w.back();
    expect(w.page).toBe(4);
    w.back();
    expect(w.page).toBe(1);
    expect(w.buttons).toEqual([false, true]);
    w.forward();
    expect(w.page).toBe(4);
    w.show(6);
    expect(w.buttons).toEqual([true, false]);
    w.back();
    expect(w.page).toBe(4);
    w.forward();
    expect(w.page).toBe(6);
  });

  it('records nothing for the page already shown', () => {
    expect(recordShownPage(FRESH_VIEW_HISTORY, 1)).toBe(FRESH_VIEW_HISTORY);
  });

  it('leaves no skip pending when a step lands on the page already shown', () => {
    // Entry 9 of a document that has since lost pages: clamped to 5, the page shown.
    const result = stepViewHistory({ entries: [1, 9, 5], cursor: 2, skip: false }, -1, 5, (p) => Math.min(5, p));
    expect(result.goTo).toBeNull();
    expect(result.history.cursor).toBe(1);
    // The next page change is recorded as usual.
    expect(recordShownPage(result.history, 3).entries).toEqual([1, 9, 3]);
  });
});

describe('page box', () => {
  it.each([
    ['3x', 3],
    [' 2', 2],
    ['12abc', null],
    ['0', null],
    ['4', null],
    ['x3', null],
    ['', null],
    ['-1', null],
    ['03', 3],
  ])('"%s" on a 3-page document gives %s', (text, page) => {
    expect(parsePageBox(text, 3)).toBe(page);
  });
});
