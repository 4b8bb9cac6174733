import { describe, expect, it } from 'vitest';
import { sampleBackgroundColor, type PixelSource } from '../../src/viewer/coverColor';

// A canvas painted by a function of the pixel position.
function canvas(width: number, height: number, paint: (x: number, y: number) => [number, number, number, number]): PixelSource {
  return {
    width,
    height,
    getContext: () => ({ getImageData: (x: number, y: number) => ({ data: paint(x, y) }) }),
  };
}

const box = { x: 0.25, y: 0.45, width: 0.5, height: 0.1 };

describe('sampleBackgroundColor', () => {
  it('reads a plain white page as white', () => {
    expect(sampleBackgroundColor(canvas(200, 200, () => [255, 255, 255, 255]), box)).toBe('#ffffff');
  });

  it('reads the band the block sits on, even with dark text reaching the frame', () => {
    const band = canvas(200, 200, (x, y) => (y >= 80 && y <= 120 ? (x % 20 === 0 ? [0, 0, 0, 255] : [18, 52, 86, 255]) : [255, 255, 255, 255]));
    expect(sampleBackgroundColor(band, box)).toBe('#123456');
  });

  it('takes the upper median of an even count', () => {
    // Left half of the frame black, right half white: an even split reads white.
    const split = canvas(200, 200, (x) => (x < 100 ? [0, 0, 0, 255] : [255, 255, 255, 255]));
    expect(sampleBackgroundColor(split, { x: 0.3, y: 0.3, width: 0.4, height: 0.4 })).toBe('#ffffff');
  });

  it.each([
    ['an undrawn canvas', canvas(200, 200, () => [0, 0, 0, 0])],
    ['a canvas below 4 pixels', canvas(3, 200, () => [0, 0, 0, 255])],
    ['no drawing context', { width: 200, height: 200, getContext: () => null }],
    ['a failing read', { width: 200, height: 200, getContext: () => ({ getImageData: () => { throw new Error('tainted'); } }) }],
    ['no canvas', null],
  ])('gives #FFFFFF for %s', (_name, source) => {
    expect(sampleBackgroundColor(source as PixelSource | null, box)).toBe('#FFFFFF');
  });

  it('stays inside the canvas for a box at its edge', () => {
    const seen: [number, number][] = [];
    const edge: PixelSource = {
      width: 50,
      height: 50,
      getContext: () => ({ getImageData: (x: number, y: number) => (seen.push([x, y]), { data: [9, 9, 9, 255] }) }),
    };
    expect(sampleBackgroundColor(edge, { x: 0.9, y: 0, width: 0.5, height: 0.5 })).toBe('#090909');
    expect(seen).toHaveLength(36);
    for (const [x, y] of seen) {
      expect(x).toBeGreaterThanOrEqual(0);
      expect(x).toBeLessThanOrEqual(49);
      expect(y).toBeGreaterThanOrEqual(0);
      expect(y).toBeLessThanOrEqual(49);
    }
  });
});
