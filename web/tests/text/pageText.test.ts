import { afterEach, describe, expect, it, vi } from 'vitest';
import type { RawTextItem } from '../../src/text/pageText';
import { collectTextItems, groupItemsIntoLines, pageTextFromItems, readPageTexts } from '../../src/text/pageText';

const fake = vi.hoisted(() => ({
  pages: [] as RawTextItem[][],
  failOnPage: 0,
  openError: null as Error | null,
  received: [] as Uint8Array[],
  options: [] as Record<string, unknown>[],
  destroyed: 0,
}));

vi.mock('pdfjs-dist', () => ({
  getDocument: (options: { data: Uint8Array } & Record<string, unknown>) => {
    fake.received.push(options.data);
    fake.options.push(options);
    const doc = {
      numPages: fake.pages.length,
      getPage: async (n: number) => {
        if (n === fake.failOnPage) throw new Error('Bad page tree');
        return { getTextContent: async () => ({ items: fake.pages[n - 1] }) };
      },
    };
    return {
      promise: fake.openError ? Promise.reject(fake.openError) : Promise.resolve(doc),
      destroy: async () => {
        fake.destroyed += 1;
      },
    };
  },
}));

afterEach(() => {
  Object.assign(fake, { pages: [], failOnPage: 0, openError: null, received: [], options: [], destroyed: 0 });
});

/** An item at (x, y) with pdf.js's width. */
function at(str: string, x: number, y: number, width = 10): RawTextItem {
  return { str, transform: [1, 0, 0, 1, x, y], width };
}

describe('collectTextItems', () => {
  it('drops markers and blank strings, and estimates a missing width from the untrimmed string', () => {
    const items = collectTextItems([
      {} as RawTextItem,
      at('   ', 0, 0),
      at('', 0, 0),
      { str: ' ab ' },
      at('x', 3, 4, 0),
    ]);
    expect(items).toEqual([
      { str: ' ab ', x: 0, y: 0, width: 20 },
      { str: 'x', x: 3, y: 4, width: 0 },
    ]);
  });
});

describe('pageTextFromItems', () => {
  it.each([
    ['no items', []],
    ['only white space', [at(' ', 10, 700), at('\t', 40, 700)]],
  ])('a page with %s has no text and no rows', (_label, items) => {
    expect(pageTextFromItems(4, items)).toEqual({ pageNumber: 4, text: '', rows: [] });
  });

  // Each item is 10 wide at x = 0; the second one starts `gap` points after it.
  it.each([
    [14.01, 'Name   Total', [['Name', 'Total']]],
    [14, 'Name Total', [['Name Total']]],
    [1.51, 'Name Total', [['Name Total']]],
    [1.5, 'NameTotal', [['NameTotal']]],
    [-6, 'NameTotal', [['NameTotal']]],
  ])('a gap of %s points gives %j', (gap, text, rows) => {
    // Widths as small as these are below the minimum extent of four points a character.
    const items = [at('Name', 0, 700, 16), at('Total', 16 + gap, 700, 20)];
    expect(pageTextFromItems(1, items)).toEqual({ pageNumber: 1, text, rows });
  });

  it('measures the gap from at least four points a character when pdf.js gives a narrower width', () => {
    // "Name" claims 2 points but extends to 16; "Total" at 20 is 4 away.
    expect(pageTextFromItems(1, [at('Name', 0, 700, 2), at('Total', 20, 700)]).text).toBe('Name Total');
  });

  it('never lets a blank item widen a gap or add a blank', () => {
    const items = [at('A', 0, 700, 10), at('        ', 10, 700, 80), at('B', 11, 700)];
    expect(pageTextFromItems(1, items).text).toBe('AB');
  });

  it('trims items and lines and reads top to bottom, left to right', () => {
    const items = [at(' world ', 24, 700), at('second', 0, 680), at(' hello', 0, 701)];
    expect(pageTextFromItems(2, items)).toEqual({
      pageNumber: 2,
      text: 'hello world\nsecond',
      rows: [['hello world'], ['second']],
    });
  });

  it('groups 100, 97 and 94 into two lines, measured from the line\'s first item', () => {
    const items = [at('a', 0, 100), at('b', 30, 97), at('c', 60, 94)];
    expect(pageTextFromItems(1, items).text).toBe('a   b\nc');
  });

  // y 100, 97 and 94 with x growing downwards: neighbours compare by x, the outer
  // pair by y, so the comparison contradicts itself. Every input order must keep
  // all three items; the order pdf.js gives them in (top first) is pinned.
  it('sorts a contradictory 100/97/94 chain without losing items', () => {
    const chain = [at('top', 60, 100), at('mid', 30, 97), at('low', 0, 94)];
    const orders = [
      [0, 1, 2], [0, 2, 1], [1, 0, 2], [1, 2, 0], [2, 0, 1], [2, 1, 0],
    ];
    for (const order of orders) {
      const lines = groupItemsIntoLines(collectTextItems(order.map((i) => chain[i])));
      expect(lines.flat().map((item) => item.str).sort()).toEqual(['low', 'mid', 'top']);
      for (const line of lines) expect(line.map((i) => i.x)).toEqual(line.map((i) => i.x).sort((a, b) => a - b));
    }
    expect(pageTextFromItems(1, chain).text).toBe('top\nlow   mid');
  });
});

describe('readPageTexts', () => {
  it('reads every page in order from a copy of the caller\'s bytes, then releases the document', async () => {
    fake.pages = [[at('one', 0, 700)], [], [at('three', 0, 700)]];
    const bytes = new Uint8Array([37, 80, 68, 70]);
    const pages = await readPageTexts(bytes);
    expect(pages.map((p) => [p.pageNumber, p.text])).toEqual([[1, 'one'], [2, ''], [3, 'three']]);
    expect(fake.received[0]).not.toBe(bytes);
    expect(Array.from(fake.received[0])).toEqual([37, 80, 68, 70]);
    // The bundled character maps and fonts, and no eval.
    expect(fake.options[0]).toMatchObject({ cMapPacked: true, isEvalSupported: false });
    expect(fake.destroyed).toBe(1);
  });

  it('gives an empty list for a document without pages', async () => {
    await expect(readPageTexts(new Uint8Array(1))).resolves.toEqual([]);
    expect(fake.destroyed).toBe(1);
  });

  it('rejects with pdf.js\'s error and still releases the document', async () => {
    fake.pages = [[at('one', 0, 700)], [at('two', 0, 700)]];
    fake.failOnPage = 2;
    await expect(readPageTexts(new Uint8Array(1))).rejects.toThrow('Bad page tree');
    expect(fake.destroyed).toBe(1);

    fake.openError = new Error('Invalid PDF structure.');
    await expect(readPageTexts(new Uint8Array(1))).rejects.toThrow('Invalid PDF structure.');
    expect(fake.destroyed).toBe(2);
  });
});
