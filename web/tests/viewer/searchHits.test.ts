import { describe, expect, it } from 'vitest';
import { searchHitBoxes } from '../../src/viewer/searchHits';

// A US Letter page at zoom 1: y flipped, origin at the top-left.
const viewport = { transform: [1, 0, 0, -1, 0, 792], width: 612, height: 792 };
const item = (str: string, x: number, y: number, width?: number) => ({ str, transform: [12, 0, 0, 12, x, y], width });

describe('searchHitBoxes', () => {
  it('places each match inside its item, a fraction of the page', () => {
    const [hit] = searchHitBoxes([item('find me', 100, 700, 70)], 'me', viewport, 1);
    // 70 points over 7 characters: "me" starts at 5 and covers 2 of them.
    expect(hit.left).toBeCloseTo(150 / 612);
    expect(hit.width).toBeCloseTo(20 / 612);
    expect(hit.top).toBeCloseTo((92 - 0.92 * 12) / 792);
    expect(hit.height).toBeCloseTo((1.15 * 12) / 792);
  });

  it('ignores case, does not overlap and never spans two items', () => {
    expect(searchHitBoxes([item('ABAB', 0, 700, 40)], 'ab', viewport, 1)).toHaveLength(2);
    expect(searchHitBoxes([item('aaaa', 0, 700, 40)], 'aa', viewport, 1)).toHaveLength(2);
    expect(searchHitBoxes([item('gam', 0, 700, 30), item('ma', 30, 700, 20)], 'gamma', viewport, 1)).toHaveLength(0);
  });

  it('trims the query, and a blank query finds nothing', () => {
    expect(searchHitBoxes([item('gamma', 0, 700, 50)], '  GAMMA ', viewport, 1)).toHaveLength(1);
    expect(searchHitBoxes([item('gamma', 0, 700, 50)], '   ', viewport, 1)).toEqual([]);
  });

  it('keeps a readable minimum, floors at the page edge and caps at the whole page', () => {
    // A 1-point-wide item: the hit is still 12 pixels wide and 10 high.
    const tiny = { str: 'x', transform: [0.5, 0, 0, 0.5, -5, 700], width: 1 };
    const [hit] = searchHitBoxes([tiny], 'x', viewport, 1);
    expect(hit.left).toBe(0);
    expect(hit.width).toBeCloseTo(12 / 612);
    expect(hit.height).toBeCloseTo(10 / 792);
    const huge = { str: 'big', transform: [2000, 0, 0, 2000, 0, 100], width: 1 };
    const [cap] = searchHitBoxes([huge], 'big', viewport, 1);
    expect(cap.height).toBe(1);
    expect(cap.top).toBe(0);
  });

  it('falls back to the item height and an estimated width scaled by the zoom', () => {
    const flat = { str: 'abcd', transform: [0, 0, 0, 0, 100, 700], height: 10 };
    const zoomed = { transform: [2, 0, 0, -2, 0, 1584], width: 1224, height: 1584 };
    const [hit] = searchHitBoxes([flat], 'cd', zoomed, 2);
    // width 4 x 6 x 2 = 48, "cd" is its second half; height 10 x 2.
    expect(hit.left).toBeCloseTo((200 + 24) / 1224);
    expect(hit.width).toBeCloseTo(24 / 1224);
    expect(hit.height).toBeCloseTo(23 / 1584);
  });
});
