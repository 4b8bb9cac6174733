import { describe, expect, it } from 'vitest';
import type { AnnotationItem } from '../../src/backend/records';
import { quarterTurnOf, turnBox, turnMark, turnPoint, type QuarterTurn } from '../../src/app/markTurning';

const box = { x: 0.1, y: 0.2, width: 0.3, height: 0.1 };

function mark(kind: AnnotationItem['kind'], extra: Partial<AnnotationItem> = {}): AnnotationItem {
  return { id: 'm', page: 1, kind, ...box, color: '#000000', ...extra };
}

const close = (actual: object, expected: Record<string, number>) => {
  for (const key of Object.keys(expected)) expect((actual as Record<string, number>)[key], key).toBeCloseTo(expected[key]);
};

describe('turning marks with their page', () => {
  it.each([
    [90, 90],
    [-90, 270],
    [180, 180],
    [270, 270],
    [360, 0],
    [-180, 180],
  ])('%i degrees is a clockwise turn of %i', (degrees, turn) => {
    expect(quarterTurnOf(degrees)).toBe(turn);
  });

  // The top-left corner of the page goes to the top-right on a clockwise turn.
  it.each([
    [90, { x: 0.7, y: 0.1, width: 0.1, height: 0.3 }, { x: 1, y: 0 }],
    [180, { x: 0.6, y: 0.7, width: 0.3, height: 0.1 }, { x: 1, y: 1 }],
    [270, { x: 0.2, y: 0.6, width: 0.1, height: 0.3 }, { x: 0, y: 1 }],
  ] as const)('a box and the page corner on a turn of %i', (turn, expected, corner) => {
    close(turnBox(box, turn), expected);
    close(turnPoint({ x: 0, y: 0 }, turn), corner);
  });

  it.each([90, 180, 270] as QuarterTurn[])('four turns of %i bring every kind of mark back', (turn) => {
    const page = { width: 842, height: 595 };
    for (const kind of ['redact', 'ink', 'image', 'text'] as const) {
      const start = mark(kind, { points: [{ x: 0.1, y: 0.25 }], origX: 0.1, origY: 0.2, origWidth: 0.3, origHeight: 0.1 });
      let turned = start;
      let shape = page;
      for (let i = 0; i < 4; i++) {
        turned = turnMark(turned, turn, shape);
        if (turn !== 180) shape = { width: shape.height, height: shape.width };
      }
      close(turned, { x: start.x, y: start.y, width: start.width, height: start.height });
      close(turned.points![0], { x: 0.1, y: 0.25 });
    }
  });

  it('turns covering boxes, ink points and the box of replaced text with the content', () => {
    const ink = turnMark(mark('ink', { points: [{ x: 0.1, y: 0.2 }, { x: 0.4, y: 0.3 }] }), 90, null);
    close(ink, { x: 0.7, y: 0.1, width: 0.1, height: 0.3 });
    expect(ink.points).toEqual([
      { x: 0.8, y: 0.1 },
      { x: 0.7, y: 0.4 },
    ]);
    const edit = turnMark(mark('text', { origX: 0.1, origY: 0.2, origWidth: 0.3, origHeight: 0.1 }), 180, null);
    close(edit, { origX: 0.6, origY: 0.7, origWidth: 0.3, origHeight: 0.1 });
  });

  it('keeps an upright mark at its size in points, its centre following the content', () => {
    // A landscape page 800 x 400 points: the 0.25 x 0.1 stamp is 200 x 40 points.
    const stamp = turnMark(mark('stamp', { x: 0.1, y: 0.1, width: 0.25, height: 0.1 }), 90, { width: 800, height: 400 });
    // Turned, the page is 400 x 800: the stamp stays 200 x 40 points = 0.5 x 0.05.
    close(stamp, { width: 0.5, height: 0.05 });
    // Its centre (0.225, 0.15) goes to (0.85, 0.225).
    close({ cx: stamp.x + stamp.width / 2, cy: stamp.y + stamp.height / 2 }, { cx: 0.85, cy: 0.225 });
    expect(stamp.rotation).toBeUndefined();
  });
});
