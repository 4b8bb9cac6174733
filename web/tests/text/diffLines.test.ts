import { describe, expect, it } from 'vitest';
import { comparableLines, comparePageTexts, compareReport, diffLines, firstChangedPage } from '../../src/text/diffLines';

const rows = (a: string[], b: string[]) => diffLines(a, b).map((r) => `${r.type}:${r.left}|${r.right}`);

describe('diffLines', () => {
  it.each([
    ['one line changed', ['x'], ['y'], ['removed:x|', 'added:|y']],
    ['a swap', ['p', 'q'], ['q', 'p'], ['removed:p|', 'same:q|q', 'added:|p']],
    ['nothing on the left', [], ['a', 'b'], ['added:|a', 'added:|b']],
    ['nothing on the right', ['a'], [], ['removed:a|']],
    ['an inserted line', ['a', 'c'], ['a', 'b', 'c'], ['same:a|a', 'added:|b', 'same:c|c']],
    ['a removed line at the end', ['a', 'b', 'c'], ['a', 'b'], ['same:a|a', 'same:b|b', 'removed:c|']],
  ])('%s', (_label, a, b, expected) => {
    expect(rows(a, b)).toEqual(expected);
  });

  // One line inserted at the top: the table finds it; a comparison by position
  // sees every line changed.
  const shifted = (n: number) => Array.from({ length: n }, (_, i) => `line ${i}`);

  it('uses the table up to exactly 160,000 line pairs (400 x 400)', () => {
    const a = shifted(400);
    const b = ['new', ...shifted(399)];
    const result = diffLines(a, b);
    expect(result.filter((r) => r.type === 'added').map((r) => r.right)).toEqual(['new']);
    expect(result.filter((r) => r.type === 'removed').map((r) => r.left)).toEqual(['line 399']);
  });

  it('compares by position above that (401 x 400)', () => {
    const a = shifted(401);
    const b = ['new', ...shifted(399)];
    const result = diffLines(a, b);
    expect(result.filter((r) => r.type === 'same')).toEqual([]);
    // Each position gives its removed row before its added row; the last line of A has no partner.
    expect(result.slice(0, 4).map((r) => r.type)).toEqual(['removed', 'added', 'removed', 'added']);
    expect(result[result.length - 1]).toEqual({ type: 'removed', left: 'line 400', right: '' });
    expect(result).toHaveLength(801);
  });

  it('gives positional rows for empty lines only on the side that has text', () => {
    const a = Array.from({ length: 401 }, (_, i) => (i === 0 ? '' : `a${i}`));
    const b = Array.from({ length: 400 }, (_, i) => `a${i}`);
    expect(diffLines(a, b)[0]).toEqual({ type: 'added', left: '', right: 'a0' });
  });
});

describe('comparePageTexts', () => {
  it('trims lines, drops empty ones and pads the shorter document with empty pages', () => {
    const a = [{ text: '  Alpha \r\n\nBeta' }];
    const b = [{ text: 'Alpha\nBeta  ' }, { text: 'Gamma\nDelta' }];
    const result = comparePageTexts(a, b);
    expect(result.map((p) => [p.page, p.addedCount, p.removedCount])).toEqual([
      [1, 0, 0],
      [2, 2, 0],
    ]);
    expect(firstChangedPage(result)).toBe(2);
    expect(firstChangedPage(comparePageTexts(a, a))).toBe(1);
    expect(comparableLines(' \n ')).toEqual([]);
  });
});

describe('compareReport', () => {
  it('lists every page and its changed lines, and ends with a line break', () => {
    const result = comparePageTexts([{ text: 'Alpha\nKeep' }, { text: 'Same' }], [{ text: 'Keep\nBeta' }, { text: 'Same' }]);
    expect(compareReport(result).split('\n')).toEqual([
      '=== RovoziRov Document Compare Report ===',
      '',
      '--- Page 1 (+1 added, -1 removed) ---',
      '- Alpha',
      '+ Beta',
      '',
      '--- Page 2 (+0 added, -0 removed) ---',
      '',
    ]);
    expect(compareReport(result).endsWith('removed) ---\n')).toBe(true);
  });
});
