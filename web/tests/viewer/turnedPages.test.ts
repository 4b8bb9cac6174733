// Hits and text blocks on turned pages, checked against pdf.js's own
// viewport: a box made on the upright page, its corners carried through PDF
// space onto the turned page, must be the box made on the turned page.
import { getXfaPageViewport } from 'pdfjs-dist';
import { describe, expect, it } from 'vitest';
import '../support/promiseWithResolvers';
import { pageBoxFromTextFrame, textQuarterTurn, toTextFrame, type Box } from '../../src/viewer/pageGeometry';
import { searchHitBoxes } from '../../src/viewer/searchHits';
import { buildPageTextBlocks, textItemBlocks } from '../../src/viewer/textBlocks';

// pdf.js's own viewport of a Letter page (the one public way to make one without a document).
const LETTER = { attributes: { style: { width: '612', height: '792' } } };
const viewportAt = (rotation: number, scale = 1) => getXfaPageViewport(LETTER as never, { scale, rotation });
const classify = () => ({ fontFamily: 'Arial', bold: false, italic: false });

/** The upright page's box (fractions) as the page turned by `rotation` shows it. */
function turnedBox(box: Box, rotation: number, scale = 1): Box {
  const upright = viewportAt(0, scale);
  const turned = viewportAt(rotation, scale);
  const corners = [
    [box.x, box.y],
    [box.x + box.width, box.y],
    [box.x, box.y + box.height],
    [box.x + box.width, box.y + box.height],
  ].map(([fx, fy]) => {
    const [px, py] = upright.convertToPdfPoint(fx * upright.width, fy * upright.height);
    const [sx, sy] = turned.convertToViewportPoint(px, py);
    return [sx / turned.width, sy / turned.height];
  });
  const xs = corners.map((c) => c[0]);
  const ys = corners.map((c) => c[1]);
  return { x: Math.min(...xs), y: Math.min(...ys), width: Math.max(...xs) - Math.min(...xs), height: Math.max(...ys) - Math.min(...ys) };
}

const expectBox = (actual: Box, expected: Box) => {
  for (const key of ['x', 'y', 'width', 'height'] as const) expect(actual[key]).toBeCloseTo(expected[key], 6);
};
const hitAsBox = (hit: { left: number; top: number; width: number; height: number }): Box => ({ x: hit.left, y: hit.top, width: hit.width, height: hit.height });

// Upright page text: "Budget line" at (100, 700), 14 points, 80 points long.
const word = { str: 'Budget line', transform: [14, 0, 0, 14, 100, 700], width: 80 };
// Page text drawn a quarter turn counter-clockwise: upright again on a page shown turned by 90.
const sideways = { str: 'Side note', transform: [0, 14, -14, 0, 300, 200], width: 60 };

describe('search hits on turned pages', () => {
  it.each([0, 90, 180, 270])('a hit on a page turned by %i lies where pdf.js shows the word', (rotation) => {
    for (const scale of [1, 1.5]) {
      const [upright] = searchHitBoxes([word], 'line', viewportAt(0, scale), scale);
      const [hit] = searchHitBoxes([word], 'line', viewportAt(rotation, scale), scale);
      expectBox(hitAsBox(hit), turnedBox(hitAsBox(upright), rotation, scale));
    }
  });

  it('keeps text that reads upright on the turned page upright', () => {
    const [hit] = searchHitBoxes([sideways], 'note', viewportAt(90), 1);
    // On screen the text reads left to right: its box is wider than high.
    expect(hit.width).toBeGreaterThan(hit.height);
    const [uprightHit] = searchHitBoxes([sideways], 'note', viewportAt(0), 1);
    expectBox(hitAsBox(hit), turnedBox(hitAsBox(uprightHit), 90));
  });
});

describe('text blocks on turned pages', () => {
  const blocksAt = (rotation: number) =>
    buildPageTextBlocks(
      textItemBlocks(
        [
          { str: 'Budget', transform: [14, 0, 0, 14, 100, 700], width: 45 },
          { str: 'line', transform: [14, 0, 0, 14, 149, 700], width: 25 },
          { str: 'Second row', transform: [14, 0, 0, 14, 100, 683], width: 75 },
        ],
        viewportAt(rotation),
        1,
        classify,
      ),
    );

  it.each([90, 180, 270])('gathers lines and paragraphs as on the upright page, turned by %i', (rotation) => {
    const upright = blocksAt(0);
    const turned = blocksAt(rotation);
    expect(turned.lines.map((l) => l.text)).toEqual(['Budget line', 'Second row']);
    expect(turned.paragraphs.map((p) => p.text)).toEqual(upright.paragraphs.map((p) => p.text));
    turned.lines.forEach((line, i) => expectBox(line, turnedBox(upright.lines[i], rotation)));
    turned.paragraphs.forEach((paragraph, i) => expectBox(paragraph, turnedBox(upright.paragraphs[i], rotation)));
    for (const block of [...turned.lines, ...turned.paragraphs]) {
      expect(block.x + block.width).toBeLessThanOrEqual(1 + 1e-9);
      expect(block.y + block.height).toBeLessThanOrEqual(1 + 1e-9);
    }
  });
});

describe('reading direction', () => {
  it.each([
    ['upright', [14, 0, 0, -14, 0, 0], 0],
    ['running down', [0, 14, 14, 0, 0, 0], 1],
    ['upside down', [-14, 0, 0, 14, 0, 0], 2],
    ['running up', [0, -14, -14, 0, 0, 0], 3],
    ['slightly slanted', [14, 2, 2, -14, 0, 0], 0],
    ['no advance, glyphs pointing right', [0, 0, 14, 0, 0, 0], 1],
    ['nothing to go by', [0, 0, 0, 0, 0, 0], 0],
  ] as const)('%s', (_, m, turn) => {
    expect(textQuarterTurn(m)).toBe(turn);
  });

  it.each([0, 1, 2, 3] as const)('a frame box turned back onto the page covers the same points (turn %i)', (turn) => {
    const [width, height] = [600, 800];
    const frameW = turn % 2 ? height : width;
    const frameH = turn % 2 ? width : height;
    const box = pageBoxFromTextFrame({ x: 0.1, y: 0.2, width: 0.3, height: 0.05 }, turn);
    // The page point at the middle of the page box lies at the middle of the frame box.
    const middle = toTextFrame((box.x + box.width / 2) * width, (box.y + box.height / 2) * height, turn, width, height);
    expect(middle.u / frameW).toBeCloseTo(0.25);
    expect(middle.v / frameH).toBeCloseTo(0.225);
  });
});
