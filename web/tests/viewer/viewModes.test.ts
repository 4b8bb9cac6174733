import { describe, expect, it } from 'vitest';
import { viewLayout } from '../../src/viewer/viewModes';

describe('viewLayout', () => {
  it.each([
    ['single', 3, 5, [3], 'column'],
    ['facing', 1, 5, [1, 2], 'row'],
    ['facing', 2, 3, [1, 2], 'row'],
    ['facing', 4, 4, [3, 4], 'row'],
    ['facing', 5, 5, [5], 'row'],
    ['facing', 1, 1, [1], 'row'],
    ['continuous', 2, 4, [1, 2, 3, 4], 'column'],
    ['facingContinuous', 2, 3, [1, 2, 3], 'grid'],
    ['something else', 2, 3, [1, 2, 3], 'column'],
  ])('%s on page %i of %i shows %j', (mode, current, count, pages, arrangement) => {
    const layout = viewLayout(mode, current, count);
    expect(layout.pages).toEqual(pages);
    expect(layout.arrangement).toBe(arrangement);
  });

  it('lays out only the modes that show every page lazily', () => {
    expect(viewLayout('single', 1, 9).allPages).toBe(false);
    expect(viewLayout('facing', 1, 9).allPages).toBe(false);
    expect(viewLayout('continuous', 1, 9).allPages).toBe(true);
    expect(viewLayout('facingContinuous', 1, 9).allPages).toBe(true);
  });
});
