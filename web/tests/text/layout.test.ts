import { describe, expect, it } from 'vitest';
import type { DocxParagraphBlock, DocxTableBlock } from '../../src/backend/records';
import {
  EXCEL_READING,
  POWERPOINT_READING,
  WORD_READING,
  detectLineAlignment,
  groupTextLines,
  readLayoutItems,
  spansToRuns,
} from '../../src/text/layoutLines';
import type { LayoutItem } from '../../src/text/layoutLines';
import { BLANK_SHEET_ROW, editableSlides, sheetRows, wordBlocks } from '../../src/text/officeLayout';

/** An item whose top is at y; every character 0.5 of the size wide unless a width is given. */
function item(str: string, x: number, y: number, opts: Partial<LayoutItem> = {}): LayoutItem {
  const fontSize = opts.fontSize ?? 10;
  return {
    str,
    x,
    y,
    width: str.length * fontSize * 0.5,
    fontSize,
    fontFamily: 'Arial',
    bold: false,
    italic: false,
    ...opts,
  };
}

/** A line of cells at the given starts, each cell one item. */
function cellsAt(y: number, cells: Array<[number, string]>, opts: Partial<LayoutItem> = {}): LayoutItem[] {
  return cells.map(([x, text]) => item(text, x, y, opts));
}

const PAGE_WIDTH = 612;
// The US letter view at scale 1: y flipped, origin at the top.
const VIEW = [1, 0, 0, -1, 0, 792];

describe('readLayoutItems', () => {
  it('places items in the view, drops blank ones and falls back for sizes and widths', () => {
    const items = readLayoutItems(
      [
        { str: '  ', transform: [12, 0, 0, 12, 10, 10], width: 9 },
        {},
        { str: 'Title', transform: [20, 0, 0, 20, 72, 700], width: 50 },
        { str: 'tiny', transform: [3, 0, 0, 3, 72, 600], width: 0 },
        { str: 'huge', transform: [60, 0, 0, 60, 72, 500], width: 100 },
        { str: 'flat', transform: [0, 0, 0, 0, 72, 400], width: 1, height: 9 },
        { str: 'none', transform: [0, 0, 0, 0, 72, 300], width: 0, height: 0 },
      ],
      VIEW,
      WORD_READING,
    );
    expect(items.map((i) => [i.str, i.x, +i.y.toFixed(2), i.width, i.fontSize])).toEqual([
      ['Title', 72, 92 - 17, 50, 20],
      // Size 3 reads as 7; no width: 4 characters x 7 x 0.5.
      ['tiny', 72, 192 - 5.95, 14, 7],
      ['huge', 72, 292 - 37.4, 100, 44],
      // No size from the matrix: the item's height; a width below 4 points becomes 4.
      ['flat', 72, 392 - 7.65, 4, 9],
      ['none', 72, +(492 - 9.35).toFixed(2), 22, 11],
    ]);
  });

  it('has no upper size limit for the spreadsheet and slides, and their own fallbacks', () => {
    const raw = [{ str: 'abc', transform: [60, 0, 0, 60, 0, 700], width: 0 }, { str: 'x', transform: [0, 0, 0, 0, 0, 0] }];
    expect(readLayoutItems(raw, VIEW, EXCEL_READING).map((i) => [i.fontSize, i.width])).toEqual([[60, 90], [10, 5]]);
    expect(readLayoutItems(raw, VIEW, POWERPOINT_READING).map((i) => [i.fontSize, i.width])).toEqual([[60, 18], [12, 6]]);
  });

  it('classifies the PDF font name for Word, the font id when the name is unknown', () => {
    const raw = [
      { str: 'a', transform: [10, 0, 0, 10, 0, 0], fontName: 'g_d0_f1' },
      { str: 'b', transform: [10, 0, 0, 10, 0, 0], fontName: 'g_d0_f2' },
      { str: 'c', transform: [10, 0, 0, 10, 0, 0], fontName: 'g_d0_f3' },
    ];
    const names: Record<string, string> = { g_d0_f1: 'ABCDEF+Georgia-BoldItalic' };
    const nameOf = (id: string) => {
      if (id === 'g_d0_f3') throw new Error('not resolved');
      return names[id];
    };
    const hints: Record<string, string> = { g_d0_f2: 'monospace', g_d0_f3: 'serif' };
    const fonts = readLayoutItems(raw, VIEW, WORD_READING, nameOf, (id) => hints[id]).map((i) => [i.fontFamily, i.bold, i.italic]);
    expect(fonts).toEqual([
      ['Georgia', true, true],
      ['Courier New', false, false],
      ['Times New Roman', false, false],
    ]);
    expect(readLayoutItems(raw.slice(0, 1), VIEW, EXCEL_READING, nameOf)[0]).toMatchObject({ fontFamily: 'Calibri', bold: false });
  });
});

describe('groupTextLines', () => {
  it('has no lines without items', () => {
    expect(groupTextLines([])).toEqual([]);
  });

  it('splits cells at wide gaps and words at small ones', () => {
    // Size 10: cells split above 15 points, words above 1.6.
    const [line] = groupTextLines([
      item('Total', 145, 100, { width: 25 }),
      item('Name', 50, 100, { width: 20 }),
      item('of', 72, 100.5, { width: 10 }),
      item('s', 83, 100, { width: 5, bold: true }),
      item(' ', 88, 100, { width: 40 }),
    ]);
    expect(line.cells.map((c) => [c.x, c.xEnd, c.text])).toEqual([
      [50, 88, 'Name ofs'],
      [145, 170, 'Total'],
    ]);
    expect(line.plainText).toBe('Name ofs   Total');
    expect(line.xStart).toBe(50);
    expect(line.xEnd).toBe(170);
    expect(line.boldRatio).toBeCloseTo(1 / 12);
  });

  it('measures a line from its first item, so a slope breaks into lines', () => {
    // Size 10: same line within 5 points of the line's first item.
    const lines = groupTextLines([item('a', 0, 100), item('b', 30, 104), item('c', 60, 108)]);
    expect(lines.map((l) => l.plainText)).toEqual(['a   b', 'c']);
  });

  it('keeps every item of a slope whose comparisons contradict each other', () => {
    // Neighbours are within 0.45 x 10 and compare by x; the outer pair by y.
    const slope = [item('top', 60, 100), item('mid', 30, 104), item('low', 0, 108)];
    const lines = groupTextLines(slope);
    expect(lines.flatMap((l) => l.spans.map((s) => s.str)).sort()).toEqual(['low', 'mid', 'top']);
    expect(lines.map((l) => l.plainText)).toEqual(['top', 'low mid']);
  });
});

describe('detectLineAlignment', () => {
  it.each([
    ['a wide line', 72, 540, 'left'],
    ['a centred title', 256, 356, 'center'],
    ['centred but at the margin', 90, 522, 'left'],
    ['a right-aligned date', 450, 540, 'right'],
    ['right half, far from the edge', 300, 400, 'left'],
  ])('%s', (_label, xStart, xEnd, align) => {
    expect(detectLineAlignment(xStart, xEnd, PAGE_WIDTH, 72)).toBe(align);
  });
});

describe('spansToRuns', () => {
  it('joins one font, puts a space at visible gaps and starts a run per font change', () => {
    const runs = spansToRuns([
      item('Hello', 0, 0, { width: 25 }),
      item('world', 27, 0, { width: 25 }),
      item('!', 52, 0, { width: 3, fontSize: 10.5 }),
      item('', 60, 0),
      item('Bold', 60, 0, { width: 20, bold: true, fontSize: 10.44 }),
      item(' tail', 90, 0, { width: 20, bold: true, fontSize: 10.44 }),
    ]);
    expect(runs).toEqual([
      { text: 'Hello world!', fontFamily: 'Arial', fontSize: 10, bold: false, italic: false },
      { text: ' Bold tail', fontFamily: 'Arial', fontSize: 10.4, bold: true, italic: false },
    ]);
  });
});

/** Body lines of size 10, 14 points apart, filling most of the text width. */
function bodyLines(top: number, count: number, x = 72): LayoutItem[] {
  return Array.from({ length: count }, (_, i) => item(`body line ${i} `.padEnd(90, 'x'), x, top + i * 14));
}

describe('wordBlocks', () => {
  it('makes a table of consecutive multi-cell lines and a paragraph of the wrapped lines', () => {
    const items = [
      ...cellsAt(100, [[72, 'Name'], [250, 'Qty'], [400, 'Price']], { bold: true }),
      ...cellsAt(114, [[72, 'Apple'], [250, '3'], [400, '1.20']]),
      ...bodyLines(160, 3),
    ];
    const blocks = wordBlocks(groupTextLines(items), PAGE_WIDTH);
    expect(blocks.map((b) => b.kind)).toEqual(['table', 'paragraph']);
    const table = blocks[0] as DocxTableBlock;
    expect(table.rows).toEqual([
      ['Name', 'Qty', 'Price'],
      ['Apple', '3', '1.20'],
    ]);
    expect(table.hasHeader).toBe(true);
    // (next anchor - anchor) / 612 x 100; the last column runs to the page width less the margin.
    expect(table.colWidthsPct!.map((w) => +w.toFixed(3))).toEqual([29.085, 24.51, 22.876]);
    const paragraph = blocks[1] as DocxParagraphBlock;
    expect(paragraph.runs).toHaveLength(1);
    expect(paragraph.runs[0].text.split(' body').length).toBe(3);
    expect(paragraph).toMatchObject({ align: 'left', spaceAfterPt: 6.5, indentPt: 0, isBullet: false });
  });

  it('treats a lone multi-cell line as text that keeps its three-space separators', () => {
    const items = [...cellsAt(100, [[72, 'Name'], [300, 'Total']]), ...bodyLines(200, 3)];
    const blocks = wordBlocks(groupTextLines(items), PAGE_WIDTH);
    expect(blocks[0]).toMatchObject({ kind: 'paragraph', runs: [{ text: 'Name Total' }] });
    const heading = wordBlocks(groupTextLines([...cellsAt(100, [[72, 'Big'], [300, 'Title']], { fontSize: 20 }), ...bodyLines(200, 3)]), PAGE_WIDTH)[0];
    expect(heading).toMatchObject({ kind: 'heading', text: 'Big   Title' });
  });

  it('gives a table of three rows a header without bold, and places cells at the nearest column', () => {
    const items = [
      ...cellsAt(100, [[72, 'a'], [200, 'b'], [330, 'c']]),
      ...cellsAt(114, [[72, 'd'], [200, 'e'], [250, 'f']]),
      ...cellsAt(128, [[136, 'g'], [330, 'h']]),
    ];
    const table = wordBlocks(groupTextLines(items), PAGE_WIDTH)[0] as DocxTableBlock;
    expect(table.hasHeader).toBe(true);
    // 'f' is a cell of its own, nearest the column of 'e'; g at 136 is as near 72 as 200: the left one wins.
    expect(table.rows).toEqual([
      ['a', 'b', 'c'],
      ['d', 'e f', ''],
      ['g', '', 'h'],
    ]);
  });

  it('takes every cell start of the first line when no line has exactly ten cells', () => {
    const eleven = (y: number) => cellsAt(y, Array.from({ length: 11 }, (_, k) => [40 + k * 50, `c${k}`] as [number, string]), { fontSize: 8 });
    const table = wordBlocks(groupTextLines([...eleven(100), ...eleven(112)]), PAGE_WIDTH)[0] as DocxTableBlock;
    expect(table.rows[0]).toHaveLength(11);
    expect(table.colWidthsPct).toHaveLength(11);
  });

  it.each([
    [12.4, { kind: 'heading', level: 3 }],
    [12.8, { kind: 'heading', level: 2 }],
    [15.5, { kind: 'heading', level: 1 }],
    [12.3, { kind: 'paragraph' }],
  ])('a line of size %s over body text of 10 is %j', (size, expected) => {
    const items = [item('A title', 250, 60, { fontSize: size }), ...bodyLines(100, 5)];
    expect(wordBlocks(groupTextLines(items), PAGE_WIDTH)[0]).toMatchObject(expected);
  });

  it('makes no heading of a line over 120 characters, and one of a bold line 1.1 times the body size', () => {
    const long = [item('L'.repeat(121), 72, 60, { fontSize: 20, width: 400 }), ...bodyLines(100, 5)];
    expect(wordBlocks(groupTextLines(long), PAGE_WIDTH)[0].kind).toBe('paragraph');
    const bold = [item('Bold lead', 72, 60, { fontSize: 11, bold: true }), ...bodyLines(100, 5)];
    expect(wordBlocks(groupTextLines(bold), PAGE_WIDTH)[0]).toMatchObject({ kind: 'heading', level: 3, fontSize: 11, align: 'left' });
  });

  it('starts a list item at every bullet or number, but not at a decimal', () => {
    const items = [
      ...bodyLines(100, 1),
      item('• first point that is long enough to wrap around the line '.padEnd(90, 'x'), 72, 114),
      item('1. second point that is long enough to fill the line '.padEnd(90, 'x'), 72, 128),
      item('1.5 metres of text that continues the paragraph before it', 72, 142),
      item('a) lettered', 72, 156),
    ];
    const blocks = wordBlocks(groupTextLines(items), PAGE_WIDTH) as DocxParagraphBlock[];
    expect(blocks.map((b) => [b.isBullet, b.spaceAfterPt, b.runs.map((r) => r.text).join('')])).toEqual([
      [false, 6.5, expect.stringMatching(/^body line 0/)],
      [true, 3.5, expect.stringMatching(/^• first point/)],
      [true, 3.5, expect.stringMatching(/^1\. second point .*x 1\.5 metres of text that continues the paragraph before it$/)],
      [true, 3.5, 'a) lettered'],
    ]);
  });

  it('ends a paragraph after a short line', () => {
    const items = [...bodyLines(100, 2), item('short end.', 72, 128), ...bodyLines(142, 2)];
    expect(wordBlocks(groupTextLines(items), PAGE_WIDTH).map((b) => b.kind)).toEqual(['paragraph', 'paragraph']);
  });

  it.each([
    [14, 0],
    [15, 15],
    [200, 120],
  ])('a paragraph indented %i points gets an indent of %i', (indent, expected) => {
    const items = [...bodyLines(100, 1), item('x'.repeat(20), 72 + indent, 200), item('y', 72, 300)];
    const blocks = wordBlocks(groupTextLines(items), PAGE_WIDTH) as DocxParagraphBlock[];
    expect(blocks[1].indentPt).toBe(expected);
  });
});

describe('sheetRows', () => {
  it('merges cell starts within 28 points into one column', () => {
    const lines = groupTextLines([
      ...cellsAt(100, [[50, 'a'], [90, 'b']]),
      ...cellsAt(114, [[70, 'c'], [115, 'd']]),
    ]);
    // Starts 50, 70, 90, 115 give the columns 50 and 90; c at 70 is as near 50 as 90 and takes the left one.
    expect(sheetRows(lines)).toEqual([
      ['a', 'b'],
      ['c', 'd'],
    ]);
  });

  it('leaves empty leading columns, drops empty trailing ones, and keeps one-cell lines whole', () => {
    const lines = groupTextLines([
      ...cellsAt(100, [[50, 'h1'], [100, 'h2'], [150, 'h3']]),
      ...cellsAt(114, [[100, 'x'], [150, 'y']]),
      ...cellsAt(128, [[50, 'p'], [100, 'q']]),
      item('A note across the page', 50, 142),
    ]);
    expect(sheetRows(lines)).toEqual([['h1', 'h2', 'h3'], ['', 'x', 'y'], ['p', 'q'], ['A note across the page']]);
  });

  it('marks a page without text', () => {
    expect(sheetRows([])).toEqual([[BLANK_SHEET_ROW]]);
  });
});

describe('editableSlides', () => {
  it('cuts a long page into slides of 18 body lines under the first line as title', () => {
    const lines = groupTextLines(Array.from({ length: 40 }, (_, i) => item(`Line ${i + 1}`, 72, 60 + i * 14)));
    const slides = editableSlides(lines, 2, 612, 792);
    expect(slides.map((s) => [s.title, s.bodyLines!.length, s.bodyLines![0]])).toEqual([
      ['Line 1', 18, 'Line 2'],
      ['Line 1 (cont.)', 18, 'Line 20'],
      ['Line 1 (cont.)', 3, 'Line 38'],
    ]);
    expect(slides[0]).toMatchObject({ widthPt: 612, heightPt: 792 });
  });

  it('titles a page without text after its number', () => {
    expect(editableSlides([], 4, 612, 792)).toEqual([{ widthPt: 612, heightPt: 792, title: 'Slide 4', bodyLines: [] }]);
  });
});
