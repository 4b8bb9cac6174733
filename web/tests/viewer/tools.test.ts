import { describe, expect, it } from 'vitest';
import {
  inkAnnotation,
  localDateText,
  pressTool,
  rectangleDragAnnotation,
  stampColorFor,
  textColorFor,
  type ToolContext,
} from '../../src/viewer/tools';

const ctx = (over: Partial<ToolContext> = {}): ToolContext => ({
  page: 2,
  toolColor: '#2563EB',
  strokeWidth: 2.5,
  activeStamp: 'APPROVED',
  activeSignatureData: 'data:image/png;base64,AAA',
  pendingImageData: 'data:image/png;base64,BBB',
  now: new Date(2024, 0, 2, 0, 30),
  newId: () => 'id-1',
  ...over,
});

const added = (tool: string, x: number, y: number, over: Partial<ToolContext> = {}) => {
  const outcome = pressTool(tool, { x, y }, ctx(over));
  if (outcome?.type !== 'add') throw new Error(`no mark from ${tool}`);
  return outcome;
};

describe('one-press tools', () => {
  it.each([
    ['checkmark', 0, 0, { x: 0, y: 0, width: 0.03, height: 0.025 }],
    ['cross', 0.5, 0.5, { x: 0.485, y: 0.485, width: 0.03, height: 0.025 }],
    ['checkbox', 0.01, 0.5, { x: 0, y: 0.485, width: 0.03, height: 0.025, text: '1' }],
    ['date', 0.9, 0.01, { x: 0.9, y: 0, width: 0.16, height: 0.035, fontSize: 12 }],
    ['stamp', 0.99, 0.99, { x: 0.89, y: 0.96, width: 0.22, height: 0.06, text: 'APPROVED', fontSize: 18 }],
    ['signature', 0.05, 0.02, { x: 0, y: 0, width: 0.24, height: 0.09, color: '#111827' }],
    ['image', 0.5, 0.5, { x: 0.35, y: 0.4, width: 0.3, height: 0.22, color: '#000000' }],
  ])('%s pressed at (%f, %f)', (tool, x, y, box) => {
    const { annotation } = added(tool, x, y);
    expect(annotation).toMatchObject({ id: 'id-1', page: 2, kind: tool });
    const fields = annotation as unknown as Record<string, unknown>;
    for (const [key, value] of Object.entries(box)) {
      if (typeof value === 'number') expect(fields[key] as number, key).toBeCloseTo(value);
      else expect(fields[key], key).toBe(value);
    }
  });

  it('selects and hands back the select tool after a stamp, signature or image, not after a check mark', () => {
    expect(added('stamp', 0.5, 0.5)).toMatchObject({ select: true, nextTool: 'select', clearPendingImage: false });
    expect(added('signature', 0.5, 0.5)).toMatchObject({ select: true, nextTool: 'select' });
    expect(added('image', 0.5, 0.5)).toMatchObject({ select: true, nextTool: 'select', clearPendingImage: true });
    expect(added('checkmark', 0.5, 0.5)).toMatchObject({ select: false, nextTool: null });
  });

  it('asks for a signature or an image it does not have', () => {
    expect(pressTool('signature', { x: 0.5, y: 0.5 }, ctx({ activeSignatureData: null }))).toEqual({ type: 'openSignaturePad' });
    expect(pressTool('image', { x: 0.5, y: 0.5 }, ctx({ pendingImageData: null }))).toEqual({ type: 'needImage' });
    expect(pressTool('rect', { x: 0.5, y: 0.5 }, ctx())).toBeNull();
  });

  it('writes the local date, not the UTC one', () => {
    // Half past midnight on 2 January local time is still 1 January in UTC east of Greenwich.
    expect(added('date', 0.5, 0.5).annotation.text).toBe('2024-01-02');
    expect(localDateText(new Date(2031, 11, 31, 23, 59))).toBe('2031-12-31');
  });
});

describe('derived colours', () => {
  it.each([
    ['#FFEB3B', '#111827', '#DC2626'],
    ['#ffeb3b', '#111827', '#DC2626'],
    ['#16A34A', '#16A34A', '#16A34A'],
  ])('tool colour %s gives text %s and stamp %s', (tool, text, stamp) => {
    expect(textColorFor(tool)).toBe(text);
    expect(stampColorFor(tool)).toBe(stamp);
  });

  it('uses the stamp colour for a stamp placed with highlighter yellow', () => {
    expect(added('stamp', 0.5, 0.5, { toolColor: '#FFEB3B' }).annotation.color).toBe('#DC2626');
  });
});

describe('rectangle drags', () => {
  it.each([
    ['highlight', { x: 0.2, y: 0.6 }, { x: 0.6, y: 0.8 }, { x: 0.2, y: 0.6, width: 0.4, height: 0.2, opacity: 0.35 }],
    ['rect', { x: 0.6, y: 0.8 }, { x: 0.2, y: 0.6 }, { x: 0.2, y: 0.6, width: 0.4, height: 0.2, opacity: 1 }],
    ['underline', { x: 0.5, y: 0.2 }, { x: 0.505, y: 0.5 }, { x: 0.5, y: 0.2, width: 0.01, height: 0.3, opacity: 1 }],
  ])('%s from %j to %j', (tool, start, end, box) => {
    const a = rectangleDragAnnotation(tool, start, end, ctx());
    expect(a).toMatchObject({ kind: tool, color: '#2563EB', strokeWidth: 2.5, opacity: box.opacity });
    expect(a!.x).toBeCloseTo(box.x);
    expect(a!.y).toBeCloseTo(box.y);
    expect(a!.width).toBeCloseTo(box.width);
    expect(a!.height).toBeCloseTo(box.height);
  });

  it.each([
    ['highlight', '#FFFFFF', 1],
    ['highlight', '#ffffff', 1],
    ['highlight', '#FFFF00', 0.35],
    ['rect', '#FFFFFF', 1],
  ])('a %s drawn in %s has opacity %s (white covers: the whiteout)', (tool, toolColor, opacity) => {
    const a = rectangleDragAnnotation(tool, { x: 0.1, y: 0.1 }, { x: 0.4, y: 0.3 }, ctx({ toolColor }));
    expect(a).toMatchObject({ color: toolColor, opacity });
  });

  it('adds nothing for a drag of 0.008 or less both ways', () => {
    expect(rectangleDragAnnotation('rect', { x: 0.5, y: 0.5 }, { x: 0.507, y: 0.493 }, ctx())).toBeNull();
    expect(rectangleDragAnnotation('rect', { x: 0.5, y: 0.5 }, { x: 0.5, y: 0.5 }, ctx())).toBeNull();
  });
});

describe('ink', () => {
  it('boxes the points and keeps them in page fractions', () => {
    const a = inkAnnotation([{ x: 0.3, y: 0.4 }, { x: 0.1, y: 0.45 }, { x: 0.2, y: 0.2 }], ctx({ toolColor: '#EF4444', strokeWidth: 4 }));
    expect(a).toMatchObject({ kind: 'ink', x: 0.1, y: 0.2, color: '#EF4444', strokeWidth: 4 });
    expect(a!.width).toBeCloseTo(0.2);
    expect(a!.height).toBeCloseTo(0.25);
    expect(a!.points).toHaveLength(3);
  });

  it('adds nothing for a click, and gives a straight stroke a box of at least 0.01', () => {
    expect(inkAnnotation([{ x: 0.3, y: 0.4 }], ctx())).toBeNull();
    const line = inkAnnotation([{ x: 0.3, y: 0.4 }, { x: 0.6, y: 0.4 }], ctx());
    expect(line!.height).toBe(0.01);
  });
});
