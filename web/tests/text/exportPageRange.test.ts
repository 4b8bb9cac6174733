import { describe, expect, it } from 'vitest';
import { parseExportPageRange } from '../../src/text/exportPageRange';

describe('parseExportPageRange', () => {
  it.each([
    ['', [1, 2, 3, 4, 5]],
    ['   ', [1, 2, 3, 4, 5]],
    ['3, 1-2, 3', [3, 1, 2]],
    // Reaching past the last page skips the range whole; nothing else left means every page.
    ['2-9', [1, 2, 3, 4, 5]],
    ['2-9, 4', [4]],
    ['5-3, 0, -2, x, 2', [2]],
    ['1-2-3', [1, 2]],
    ['2abc', [2]],
    [' 4 - 5 ,,1', [4, 5, 1]],
    ['+3', [3]],
    ['6', [1, 2, 3, 4, 5]],
    ['1-', [1, 2, 3, 4, 5]],
  ])('%j on 5 pages gives %j', (text, pages) => {
    expect(parseExportPageRange(text, 5)).toEqual(pages);
  });
});
