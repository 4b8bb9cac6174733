import { describe, expect, it } from 'vitest';
import { boostPixels } from '../../src/dialogs/boostContrast';

describe('boostPixels', () => {
  it.each([
    [0, 0],
    [40, 0],
    [41, 2],
    [128, 128],
    [58, 26], // 26.5: halves go to the even neighbour
    [158, 172], // 171.5
    [216, 255],
    [255, 255],
  ])('grey %i becomes %i', (level, expected) => {
    const data = new Uint8ClampedArray([level, level, level, 77]);
    boostPixels(data);
    expect(Array.from(data)).toEqual([expected, expected, expected, 77]);
  });

  it('weighs the channels by their luminance and leaves alpha alone', () => {
    // Pure red: L = 76.245, v = 76.245 * 1.45 - 57.6 = 52.955.
    const data = new Uint8ClampedArray([255, 0, 0, 10, 0, 0, 255, 200]);
    boostPixels(data);
    expect(Array.from(data)).toEqual([53, 53, 53, 10, 0, 0, 0, 200]);
  });
});
