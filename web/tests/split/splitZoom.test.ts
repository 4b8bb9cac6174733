import { describe, expect, it } from 'vitest';
import { splitZoomIn, splitZoomOut } from '../../src/split/splitZoom';

function walk(step: (z: number) => number, from: number): number[] {
  const seen: number[] = [];
  for (let z = step(from); seen[seen.length - 1] !== z; z = step(z)) seen.push(z);
  return seen;
}

describe('split pane zoom', () => {
  it('steps out from 1 to 0.4 and stops there', () => {
    expect(walk(splitZoomOut, 1)).toEqual([0.85, 0.7, 0.55, 0.4]);
  });

  it('steps in from 1 to 2.5 in exact hundredths and stops there', () => {
    expect(walk(splitZoomIn, 1)).toEqual([1.15, 1.3, 1.45, 1.6, 1.75, 1.9, 2.05, 2.2, 2.35, 2.5]);
  });

  it('clamps a zoom between the steps at the bounds', () => {
    expect(splitZoomOut(0.5)).toBe(0.4);
    expect(splitZoomIn(2.4)).toBe(2.5);
  });
});
