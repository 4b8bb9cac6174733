import { describe, expect, it } from 'vitest';
import { looksScanned, readOutline, visibleTextLength } from '../../src/viewer/documentFacts';

function doc(pageTexts: string[][]) {
  const read: number[] = [];
  return {
    read,
    numPages: pageTexts.length,
    getPage: async (n: number) => ({
      getTextContent: async () => {
        read.push(n);
        return { items: [...pageTexts[n - 1].map((str) => ({ str })), { type: 'beginMarkedContent' }] };
      },
    }),
  };
}

describe('the scanned test', () => {
  it.each([
    ['14 characters over three pages', [['abcd efg'], ['hij'], [' k l m n ']], true],
    ['15 characters over three pages', [['abcd efg'], ['hij'], [' k l m n o']], false],
    ['text only from page 4 on', [[' '], [], ['\n'], ['plenty of words on the fourth page']], true],
    ['no pages', [], true],
  ])('%s', async (_name, pages, scanned) => {
    expect(looksScanned(await visibleTextLength(doc(pages)))).toBe(scanned);
  });

  it('reads no further page once it has found enough', async () => {
    const d = doc([['fifteen letters!'], ['more'], ['more']]);
    await visibleTextLength(d);
    expect(d.read).toEqual([1]);
  });

  it('stops when its pass is superseded', async () => {
    const d = doc([['a'], ['b'], ['c']]);
    let current = true;
    const origGetPage = d.getPage;
    d.getPage = async (n: number) => {
      current = false;
      return origGetPage(n);
    };
    await visibleTextLength(d, () => current);
    expect(d.read).toEqual([1]);
  });
});

describe('the outline', () => {
  const ref = (n: number) => ({ num: n, gen: 0 });
  const source = (outline: { title: string; dest: unknown; items?: unknown[] }[] | null) => ({
    getOutline: async () => outline,
    getDestination: async (name: string) => (name === 'chapter2' ? [ref(12), { name: 'XYZ' }] : name === 'empty' ? [] : null),
    getPageIndex: async (r: unknown) => {
      const num = (r as { num: number }).num;
      if (num === 99) throw new Error('Invalid pageIndex request.');
      return num - 10;
    },
  });

  it('lists the top-level entries with their pages, null where unresolved', async () => {
    const entries = await readOutline(
      source([
        { title: 'One', dest: [ref(10), { name: 'Fit' }], items: [{ title: 'nested', dest: [ref(11)] }] },
        { title: 'Two', dest: 'chapter2' },
        { title: 'Missing name', dest: 'nowhere' },
        { title: 'Empty name', dest: 'empty' },
        { title: 'Broken', dest: [ref(99)] },
        { title: 'Link', dest: null },
      ]),
    );
    expect(entries).toEqual([
      { title: 'One', pageNumber: 1 },
      { title: 'Two', pageNumber: 3 },
      { title: 'Missing name', pageNumber: null },
      { title: 'Empty name', pageNumber: null },
      { title: 'Broken', pageNumber: null },
      { title: 'Link', pageNumber: null },
    ]);
  });

  it('gives an empty list for a document without one', async () => {
    expect(await readOutline(source(null))).toEqual([]);
  });
});
