import { describe, expect, it } from 'vitest';
import { parseRedactPageRange } from '../../src/redaction/pageRange';

describe('parseRedactPageRange', () => {
  it.each([
    ['1, 3-5', [1, 3, 4, 5]],
    ['5-3', []],
    ['0-2', [1, 2]],
    ['8-20', [8, 9, 10]],
    ['2,2,1', [1, 2]],
    ['1-2-3', [1, 2]],
    ['-3', []],
    ['3-', []],
    ['11', []],
    ['0', []],
    ['', []],
    [' , ,', []],
    ['3abc, 2.9, +4, x3', [2, 3, 4]],
    [' 7 - 9 ,1', [1, 7, 8, 9]],
  ])('%j of ten pages gives %j', (text, pages) => {
    expect(parseRedactPageRange(text, 10)).toEqual(pages);
  });
});
