import { describe, expect, it } from 'vitest';
import { HITS_PER_PAGE, findSearchHits } from '../../src/sidebar/searchHits';

const page = (pageNumber: number, text: string) => ({ pageNumber, text });

describe('document search hits', () => {
  it('finds back-to-back occurrences without overlap and stops at eight a page', () => {
    const hits = findSearchHits([page(1, 'xx abab xx'), page(2, 'ab'.repeat(20)), page(3, 'no match')], 'ab', false);
    expect(hits.filter((h) => h.page === 1)).toHaveLength(2);
    expect(hits.filter((h) => h.page === 2)).toHaveLength(HITS_PER_PAGE);
    expect(hits.map((h) => h.page)).toEqual([1, 1, ...Array(HITS_PER_PAGE).fill(2)]);
    expect(findSearchHits([page(1, 'aaaa')], 'aa', false)).toHaveLength(2);
  });

  it('puts "…" only where the window does not reach the text\'s ends', () => {
    const head = 'a'.repeat(28);
    const tail = 'b'.repeat(42);
    const cases: [string, string][] = [
      [`${head}MATCH${tail}`, `${head}MATCH${tail}`],
      [`x${head}MATCH${tail}`, `…${head}MATCH${tail}`],
      [`${head}MATCH${tail}y`, `${head}MATCH${tail}…`],
      [`x${head}MATCH${tail}y`, `…${head}MATCH${tail}…`],
    ];
    for (const [text, snippet] of cases) {
      expect(findSearchHits([page(1, text)], 'match', false)).toEqual([{ page: 1, snippet }]);
    }
  });

  it('squeezes line breaks and runs of blanks, so the next line follows after one space', () => {
    const [hit] = findSearchHits([page(4, 'first line ends with gamma\n   Second   line starts here')], 'gamma', false);
    expect(hit.snippet).toBe('first line ends with gamma Second line starts here');
  });

  it('folds case only when asked, and shows the text as read', () => {
    const pages = [page(1, 'the Gamma ray')];
    expect(findSearchHits(pages, 'GAMMA', false)).toEqual([{ page: 1, snippet: 'the Gamma ray' }]);
    expect(findSearchHits(pages, 'GAMMA', true)).toEqual([]);
    expect(findSearchHits(pages, 'Gamma', true)).toHaveLength(1);
  });

  it('keeps positions when lower-casing changes a character\'s length', () => {
    const [hit] = findSearchHits([page(1, `İ${'z'.repeat(40)} needle end`)], 'needle', false);
    expect(hit.snippet).toBe(`…${'z'.repeat(27)} needle end`);
  });

  it('gives nothing for a blank query', () => {
    expect(findSearchHits([page(1, '   ')], '   ', false)).toEqual([]);
  });
});
