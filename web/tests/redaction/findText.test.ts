// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { FinderItem, FinderViewport } from '../../src/redaction/findText';
import { findOnPage } from '../../src/redaction/findText';
import { getDocument } from 'pdfjs-dist/legacy/build/pdf.mjs';
import { TURNS, turnedPagePdf } from '../support/turnedPagePdf';
import '../support/promiseWithResolvers';

// A 600 x 800 point page, as pdf.js's scale-1 viewport turns it: y downward.
const viewport: FinderViewport = { width: 600, height: 800, transform: [1, 0, 0, -1, 0, 800] };

/** An item of font size `size` whose baseline starts at (x, y) in PDF user space. */
function item(str: string, x: number, y: number, width: number, size = 10): FinderItem {
  return { str, transform: [size, 0, 0, size, x, y], width, height: size };
}

let counter = 0;
const newId = () => `m${++counter}`;
const find = (items: FinderItem[], needle: string, caseSensitive = false) =>
  findOnPage(2, viewport, items, needle, caseSensitive, newId).map(({ id: _id, ...m }) => m);

/** The match box back in points of the viewport. */
const points = (m: { x: number; y: number; width: number; height: number }) => ({
  left: +(m.x * 600).toFixed(6),
  top: +(m.y * 800).toFixed(6),
  width: +(m.width * 600).toFixed(6),
  height: +(m.height * 800).toFixed(6),
});

describe('finding text to redact', () => {
  it('places each occurrence inside one item at its proportional character position', () => {
    const matches = find([item('banana', 100, 700, 60)], 'AN');
    expect(matches.map(points)).toEqual([
      { left: 110, top: 91, width: 20, height: 11.5 },
      { left: 130, top: 91, width: 20, height: 11.5 },
    ]);
    expect(matches.every((m) => m.snippet === 'banana' && m.page === 2 && m.selected)).toBe(true);
    expect(find([item('banana', 100, 700, 60)], 'AN', true)).toEqual([]);
  });

  it('counts an item without width as six units a character, and keeps small boxes 10 units', () => {
    expect(find([item('abc', 100, 700, 0)], 'abc').map(points)).toEqual([{ left: 100, top: 91, width: 18, height: 11.5 }]);
    expect(find([item('wxyz', 100, 700, 8, 4)], 'x').map(points)).toEqual([{ left: 102, top: 96.4, width: 10, height: 10 }]);
  });

  it('finds text written as two items of one line as one match covering both', () => {
    const items = [item('Code: ', 100, 700, 30), item('Secret', 130, 700, 30), item('Code', 165, 700, 20), item('4711', 190, 700, 20)];
    const matches = find(items, 'secret code');
    expect(matches).toHaveLength(1);
    expect(points(matches[0])).toEqual({ left: 130, top: 91, width: 55, height: 11.5 });
    expect(matches[0].snippet).toBe('Code: Secret Code 4711');
    // Items that touch are one word, so a blank in the search does not bridge them.
    expect(find([item('Sec', 100, 700, 15), item('ret', 115, 700, 15)], 'secret').map(points)).toEqual([
      { left: 100, top: 91, width: 30, height: 11.5 },
    ]);
    expect(find([item('Sec', 100, 700, 15), item('ret', 115, 700, 15)], 'sec ret')).toEqual([]);
  });

  it('does not join items of different lines', () => {
    expect(find([item('Secret', 100, 700, 30), item('Code', 100, 680, 20)], 'secret code')).toEqual([]);
  });

  it('clamps a box at the top edge to 0 but lets one at the right run past 1', () => {
    const [top] = find([item('edge', 100, 795, 40)], 'edge');
    expect(top.y).toBe(0);
    const [right] = find([item('wide', 590, 700, 40)], 'wide');
    expect(right.x + right.width).toBeGreaterThan(1);
  });

  // pdf.js's scale-1 viewports of the 600 x 800 page shown with its own rotation.
  const turned: [number, FinderViewport][] = [
    [0, viewport],
    [90, { width: 800, height: 600, transform: [0, 1, 1, 0, 0, 0] }],
    [180, { width: 600, height: 800, transform: [-1, 0, 0, 1, 600, 0] }],
    [270, { width: 800, height: 600, transform: [0, -1, -1, 0, 800, 600] }],
  ];
  it.each(turned)('on a page shown turned by %i the box covers the characters where the page shows them', (_, shown) => {
    const [first] = findOnPage(1, shown, [item('banana', 100, 700, 60)], 'an', false, newId);
    // The characters "an" span x 110..130 along the baseline y = 700, from
    // 0.25 of the font height below it to 0.9 above: that box of user space as shown.
    const [a, b, c, d, e, f] = shown.transform;
    const corners = [[110, 697.5], [130, 697.5], [110, 709], [130, 709]].map(([x, y]) => [a * x + c * y + e, b * x + d * y + f]);
    const xs = corners.map(([x]) => x);
    const ys = corners.map(([, y]) => y);
    const inPoints = {
      left: +(first.x * shown.width).toFixed(6),
      top: +(first.y * shown.height).toFixed(6),
      width: +(first.width * shown.width).toFixed(6),
      height: +(first.height * shown.height).toFixed(6),
    };
    expect(inPoints).toEqual({
      left: Math.min(...xs),
      top: Math.min(...ys),
      width: Math.max(...xs) - Math.min(...xs),
      height: Math.max(...ys) - Math.min(...ys),
    });
  });

  // Content drawn turned and shown upright by the page's rotation: in the
  // file's own coordinates every line runs up, down or backwards, and the
  // items of one column share a height.
  async function findInPdf(bytes: Uint8Array, needle: string) {
    // pdf.js takes over the buffer it is given.
    const doc = await getDocument({ data: bytes.slice(), useSystemFonts: false, isEvalSupported: false, verbosity: 0 }).promise;
    try {
      const page = await doc.getPage(1);
      const shown = page.getViewport({ scale: 1 });
      const content = await page.getTextContent();
      return findOnPage(1, shown, content.items as FinderItem[], needle, false, newId).map(({ id: _id, ...m }) => m);
    } finally {
      await doc.destroy();
    }
  }

  it.each(TURNS)('on a page drawn turned and shown upright by /Rotate %i finds a phrase along its line, boxed as on the upright page', async (rotate) => {
    const upright = await findInPdf(turnedPagePdf(0), 'apples 12');
    // The upright page: "Apples" starts at x 50 on the baseline 294 (106 from the top), size 11.
    expect(upright).toHaveLength(1);
    expect(upright[0].snippet).toBe('Apples 12 3,50');
    expect(upright[0].x * 300).toBeCloseTo(50, 3);
    expect(upright[0].y * 400).toBeCloseTo(106 - 0.9 * 11, 3);
    expect(upright[0].width * 300).toBeGreaterThan(110);

    const bytes = turnedPagePdf(rotate, true);
    const matches = await findInPdf(bytes, 'apples 12');
    expect(matches.map((m) => m.snippet)).toEqual([upright[0].snippet]);
    const [found] = matches;
    for (const key of ['x', 'y', 'width', 'height'] as const) expect(found[key]).toBeCloseTo(upright[0][key], 6);
    // Words of one column sit on different lines, though they share a height in the file.
    expect((await findInPdf(bytes, 'pears')).map((m) => m.snippet)).toEqual(['Pears 7 1,25']);
  });
});
