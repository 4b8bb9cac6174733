import { describe, expect, it } from 'vitest';
import {
  blockAt,
  buildPageTextBlocks,
  groupLines,
  groupParagraphs,
  sortBlocks,
  textItemBlocks,
  type TextBlock,
} from '../../src/viewer/textBlocks';

const block = (text: string, x: number, y: number, width: number, over: Partial<TextBlock> = {}): TextBlock => ({
  text, x, y, width, height: 0.02, fontSize: 12, fontFamily: 'Arial', bold: false, italic: false, ...over,
});

describe('items on the page', () => {
  const viewport = { transform: [1, 0, 0, -1, 0, 800], width: 600, height: 800 };
  const classify = (name: string, hint: string) => ({ fontFamily: name.includes('Times') ? 'Times New Roman' : hint || 'Arial', bold: name.includes('Bold'), italic: false });

  it('places an item, classifies its font and skips blank items', () => {
    const [b, ...rest] = textItemBlocks(
      [
        { str: ' Hello ', transform: [20, 0, 0, 20, 60, 700], width: 120, fontName: 'g_d0_f1', resolvedFontName: 'ABCDEF+Times-Bold' },
        { str: '   ', transform: [20, 0, 0, 20, 60, 600], width: 30 },
      ],
      viewport,
      1,
      classify,
    );
    expect(rest).toEqual([]);
    expect(b).toMatchObject({ text: ' Hello ', fontFamily: 'Times New Roman', bold: true, fontSize: 20 });
    expect(b.x).toBeCloseTo(60 / 600);
    expect(b.y).toBeCloseTo((100 - 0.92 * 20) / 800);
    expect(b.width).toBeCloseTo(120 / 600);
    expect(b.height).toBeCloseTo((1.18 * 20) / 800);
  });

  it.each([
    [4, 8],
    [12, 12],
    [60, 36],
  ])('a %i-point glyph is offered at %i points, whatever the zoom', (size, offered) => {
    const zoomed = { transform: [2, 0, 0, -2, 0, 1600], width: 1200, height: 1600 };
    const [b] = textItemBlocks([{ str: 'a', transform: [size, 0, 0, size, 10, 400], width: 5 }], zoomed, 2, classify);
    expect(b.fontSize).toBe(offered);
  });

  it('keeps tiny items pressable: at least 8 by 12 screen pixels', () => {
    const [b] = textItemBlocks([{ str: '.', transform: [2, 0, 0, 2, 10, 400], width: 1 }], viewport, 1, classify);
    expect(b.width).toBeCloseTo(8 / 600);
    expect(b.height).toBeCloseTo(12 / 800);
  });
});

describe('lines', () => {
  it.each([
    ['halves of a word join without a space', 'Hel', 'lo', 0.3 + 0.002, 'Hello'],
    ['a wider gap puts one space between them', 'Hello', 'world', 0.3 + 0.02, 'Hello world'],
    ['never a second space when the left side has one', 'Hello ', 'world', 0.3 + 0.02, 'Hello world'],
    ['never a second space when the right side has one', 'Hello', ' world', 0.3 + 0.02, 'Hello world'],
  ])('%s', (_name, left, right, rightX, text) => {
    const lines = groupLines([block(left, 0.1, 0.5, 0.2), block(right, rightX, 0.5, 0.1)]);
    expect(lines.map((l) => l.text)).toEqual([text]);
    expect(lines[0].width).toBeCloseTo(rightX + 0.1 - 0.1);
  });

  it('starts a new line for an item left of the line, far to the right, or on another row', () => {
    expect(groupLines([block('a', 0.3, 0.5, 0.1), block('b', 0.28, 0.5, 0.1)])).toHaveLength(2);
    expect(groupLines([block('a', 0.3, 0.5, 0.1), block('b', 0.295, 0.5, 0.1)])).toHaveLength(1);
    expect(groupLines([block('a', 0.1, 0.5, 0.1), block('b', 0.3, 0.5, 0.1)])).toHaveLength(2);
    expect(groupLines([block('a', 0.1, 0.5, 0.1), block('b', 0.2, 0.511, 0.1)])).toHaveLength(2);
  });

  it('keeps the first item style and never reaches past the right edge', () => {
    const [line] = groupLines([
      block('Big', 0.8, 0.5, 0.1, { fontSize: 20, bold: true }),
      block('tail', 0.9, 0.5, 0.3, { fontSize: 10, height: 0.03 }),
    ]);
    expect(line).toMatchObject({ fontSize: 20, bold: true, height: 0.03 });
    expect(line.x + line.width).toBeCloseTo(1);
  });
});

describe('paragraphs', () => {
  const line = (text: string, y: number, over: Partial<TextBlock> = {}) => block(text, 0.1, y, 0.6, over);

  it('joins lines close below each other with one space', () => {
    const [p, ...rest] = groupParagraphs([line('first line ', 0.1), line(' second line', 0.125), line('third', 0.15)]);
    expect(rest).toEqual([]);
    expect(p.text).toBe('first line second line third');
    expect(p.height).toBeCloseTo(0.07);
    expect(p.lastLineBottom).toBeCloseTo(0.17);
  });

  it.each(['- item', '• item', '* item', '▪ item', '► item', '1. item', '12) item', 'a. item', 'B) item'])(
    'a line starting "%s" keeps its own line',
    (text) => {
      const [p] = groupParagraphs([line('Intro', 0.1), line(text, 0.125)]);
      expect(p.text).toBe(`Intro\n${text}`);
    },
  );

  it('breaks after a line shorter than 0.65 of the paragraph', () => {
    const [p] = groupParagraphs([line('long line', 0.1), block('short', 0.1, 0.125, 0.3), line('next', 0.15)]);
    expect(p.text).toBe('long line short\nnext');
  });

  it.each([
    ['font sizes 3 points apart', { fontSize: 15 }],
    ['bold against regular', { bold: true }],
  ])('%s never share a paragraph', (_name, over) => {
    expect(groupParagraphs([line('one', 0.1), line('two', 0.125, over)])).toHaveLength(2);
  });

  it('keeps lines apart that are too far below, or not aligned', () => {
    expect(groupParagraphs([line('one', 0.1), line('two', 0.16)])).toHaveLength(2);
    expect(groupParagraphs([line('one', 0.1), block('two', 0.2, 0.125, 0.5)])).toHaveLength(2);
    expect(groupParagraphs([line('one', 0.1), block('two', 0.17, 0.125, 0.5)])).toHaveLength(1);
  });

  it('offers three blocks in line mode for a three-line paragraph', () => {
    const { lines, paragraphs } = buildPageTextBlocks([line('c', 0.15), line('a', 0.1), line('b', 0.125)]);
    expect(lines.map((l) => l.text)).toEqual(['a', 'b', 'c']);
    expect(paragraphs.map((p) => p.text)).toEqual(['a b c']);
  });
});

describe('reading order', () => {
  it('sorts a chain of near rows without losing items', () => {
    const items = [block('c', 0.1, 0.512, 0.05), block('a', 0.3, 0.5, 0.05), block('b', 0.2, 0.506, 0.05)];
    const sorted = sortBlocks(items);
    expect(sorted).toHaveLength(3);
    expect(new Set(sorted.map((b) => b.text))).toEqual(new Set(['a', 'b', 'c']));
  });
});

describe('blockAt', () => {
  const blocks = [block('a', 0.1, 0.1, 0.2), block('b', 0.1, 0.105, 0.2)];
  it.each([
    [{ x: 0.093, y: 0.095 }, 'a'],
    [{ x: 0.307, y: 0.125 }, 'a'],
    [{ x: 0.2, y: 0.13 }, 'b'],
    [{ x: 0.091, y: 0.11 }, null],
    [{ x: 0.2, y: 0.1320 }, null],
  ])('at %j finds %s', (point, text) => {
    expect(blockAt(blocks, point)?.text ?? null).toBe(text);
  });
});
