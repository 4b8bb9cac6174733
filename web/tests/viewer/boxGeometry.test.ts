import { describe, expect, it } from 'vitest';
import { movedPosition, nudged, resizedBox, type ResizeHandle } from '../../src/viewer/boxGeometry';

describe('moving a box', () => {
  const drag = { id: 'a', startX: 0.5, startY: 0.5, origX: 0.4, origY: 0.3 };
  it.each([
    [{ x: 0.6, y: 0.4 }, { x: 0.5, y: 0.2 }],
    [{ x: 2, y: 2 }, { x: 0.95, y: 0.95 }],
    [{ x: 0, y: 0 }, { x: 0, y: 0 }],
  ])('pointer at %j puts the corner at %j', (pointer, corner) => {
    const moved = movedPosition(drag, pointer);
    expect(moved.x).toBeCloseTo(corner.x);
    expect(moved.y).toBeCloseTo(corner.y);
  });
});

describe('nudging', () => {
  it.each([
    ['ArrowRight', false, { x: 0.5, y: 0.5 }, { x: 0.5025 }],
    ['ArrowRight', true, { x: 0.5, y: 0.5 }, { x: 0.51 }],
    ['ArrowLeft', false, { x: 0.001, y: 0.5 }, { x: 0 }],
    ['ArrowRight', false, { x: 0.959, y: 0.5 }, { x: 0.96 }],
    ['ArrowUp', true, { x: 0.5, y: 0.005 }, { y: 0 }],
    ['ArrowDown', false, { x: 0.5, y: 0.5 }, { y: 0.5025 }],
  ])('%s (shift %s) from %j', (key, shift, from, change) => {
    const result = nudged(from, key, shift)!;
    for (const [field, value] of Object.entries(change)) expect(result[field as 'x' | 'y']).toBeCloseTo(value);
  });

  it('ignores other keys', () => {
    expect(nudged({ x: 0.5, y: 0.5 }, 'Enter', false)).toBeNull();
  });
});

describe('resizing', () => {
  const drag = (handle: ResizeHandle) => ({ id: 'a', handle, startX: 0.5, startY: 0.5, origX: 0.2, origY: 0.3, origW: 0.3, origH: 0.1 });
  it.each([
    ['e', { x: 0.6, y: 0.5 }, { x: 0.2, y: 0.3, width: 0.4, height: 0.1 }],
    ['e', { x: 5, y: 0.5 }, { x: 0.2, y: 0.3, width: 0.8, height: 0.1 }],
    ['e', { x: 0, y: 0.5 }, { x: 0.2, y: 0.3, width: 0.05, height: 0.1 }],
    ['s', { x: 0.5, y: 0 }, { x: 0.2, y: 0.3, width: 0.3, height: 0.02 }],
    ['s', { x: 0.5, y: 5 }, { x: 0.2, y: 0.3, width: 0.3, height: 0.7 }],
    ['w', { x: 0.9, y: 0.5 }, { x: 0.45, y: 0.3, width: 0.05, height: 0.1 }],
    ['w', { x: -1, y: 0.5 }, { x: 0, y: 0.3, width: 0.5, height: 0.1 }],
    ['n', { x: 0.5, y: 0.9 }, { x: 0.2, y: 0.38, width: 0.3, height: 0.02 }],
    ['n', { x: 0.5, y: -1 }, { x: 0.2, y: 0, width: 0.3, height: 0.4 }],
    ['se', { x: 0.6, y: 0.6 }, { x: 0.2, y: 0.3, width: 0.4, height: 0.2 }],
    ['nw', { x: 0.4, y: 0.45 }, { x: 0.1, y: 0.25, width: 0.4, height: 0.15 }],
  ] as const)('%s to %j', (handle, pointer, box) => {
    const result = resizedBox(drag(handle), pointer);
    expect(result.x).toBeCloseTo(box.x);
    expect(result.y).toBeCloseTo(box.y);
    expect(result.width).toBeCloseTo(box.width);
    expect(result.height).toBeCloseTo(box.height);
  });
});
