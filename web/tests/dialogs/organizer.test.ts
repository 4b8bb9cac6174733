import { describe, expect, it } from 'vitest';
import {
  dropTargetAt,
  duplicateSelected,
  isDragDistance,
  moveCard,
  pagesInCardOrder,
  pagesInSelectionOrder,
  removeSelected,
  toggleSelection,
} from '../../src/dialogs/organizer';
import { remapForOrder } from '../../src/state/pageRemap';

describe('the organizer grid', () => {
  it.each([
    // forward: just after the target card; backward: just before it
    [[1, 2, 3, 4], 0, 2, [2, 3, 1, 4]],
    [[1, 2, 3, 4], 3, 1, [1, 4, 2, 3]],
    [[1, 2, 3, 4], 0, 3, [2, 3, 4, 1]],
    [[1, 2, 2, 3], 2, 0, [2, 1, 2, 3]],
  ])('dragging card %#', (arrangement, from, to, expected) => {
    expect(moveCard(arrangement, from, to)).toEqual(expected);
  });

  it('turns a press into a drag only beyond 5 pixels', () => {
    expect(isDragDistance(10, 10, 13, 14)).toBe(false); // exactly 5
    expect(isDragDistance(10, 10, 15, 10)).toBe(false);
    expect(isDragDistance(10, 10, 15.1, 10)).toBe(true);
    expect(isDragDistance(10, 10, 14, 14)).toBe(true);
  });

  it('finds the first card whose box holds the pointer, edges included', () => {
    const boxes = [
      { left: 0, top: 0, right: 100, bottom: 100 },
      null,
      { left: 100, top: 0, right: 200, bottom: 100 },
    ];
    expect(dropTargetAt(boxes, 100, 50)).toBe(0);
    expect(dropTargetAt(boxes, 150, 100)).toBe(2);
    expect(dropTargetAt(boxes, 250, 50)).toBeNull();
  });

  it('duplicates after each selected card; applied, marks go to the first card of their page', () => {
    const arrangement = duplicateSelected([1, 2, 3], [2, 1]);
    expect(arrangement).toEqual([1, 2, 2, 3, 3]);
    const remap = remapForOrder(arrangement);
    expect([1, 2, 3].map(remap)).toEqual([1, 2, 4]);
  });

  it('removes the selected cards, but never every card; applied, the marks of a removed page go', () => {
    expect(removeSelected([1, 2, 3], [1])).toEqual([1, 3]);
    expect([1, 2, 3].map(remapForOrder([1, 3]))).toEqual([1, null, 2]);
    expect(removeSelected([1, 2, 3], [0, 1, 2])).toBeNull();
    expect(removeSelected([1], [0])).toBeNull();
  });

  it('keeps the selection in the order it was made; rotation takes that order, extraction card order', () => {
    let selection: number[] = [];
    for (const index of [3, 0, 2, 0, 0]) selection = toggleSelection(selection, index);
    expect(selection).toEqual([3, 2, 0]);
    const arrangement = [4, 1, 1, 2];
    expect(pagesInSelectionOrder(arrangement, selection)).toEqual([2, 1, 4]);
    expect(pagesInCardOrder(arrangement, selection)).toEqual([4, 1, 2]);
  });
});
