import { describe, expect, it } from 'vitest';
import { shrunkStampSize, stampLettering } from '../../src/viewer/stampLayout';

describe('stamp lettering', () => {
  it('sizes the default stamp by its box and word length', () => {
    // The placed stamp on a Letter page at 100 %: 0.22 x 0.06 of 612 x 792 points.
    expect(stampLettering(134.64, 47.52, null)).toEqual({ fontSize: (0.84 * 134.64) / (0.72 * 8), borderWidth: 0.06 * 47.52 });
    expect(stampLettering(10, 5, 'X').fontSize).toBe(8.64);
  });

  it.each([
    ['a word that fits stays', 20, 120, 130, 20],
    ['a word exactly as wide as the room stays', 20, 130, 130, 20],
    ['a word 10 % too wide goes down in proportion, to a whole pixel', 22, 143, 130, 20],
    ['a word a hair too wide still goes down a whole pixel', 20, 130.5, 130, 19],
    ['never below 8', 12, 300, 100, 8],
    ['at 8 it stays, cut off', 8, 300, 100, 8],
  ])('%s', (_label, size, measured, room, expected) => {
    expect(shrunkStampSize(size, measured, room)).toBe(expected);
  });
});
