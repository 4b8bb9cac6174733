import { describe, expect, it } from 'vitest';
import type { AnnotationItem } from '../../src/backend/records';
import { blockEditAnnotation, freeTextAnnotation, isHiddenReplacement, isUntouchedBlockEdit } from '../../src/viewer/textEditing';

const block = { text: 'Alpha original words', x: 0.1, y: 0.2, width: 0.1, height: 0.02, fontSize: 12, fontFamily: 'Times New Roman', bold: true, italic: false };
const style = { fontSize: 14, fontFamily: 'Arial', fontBold: false, fontItalic: true, fontUnderline: false, textAlign: 'center' };

describe('the mark that retypes a block', () => {
  it('is at least 0.14 by 0.025 while remembering the old box exactly', () => {
    const a = blockEditAnnotation(block, 1, '#111827', '#ffffff', 'b1');
    expect(a).toMatchObject({
      kind: 'text', x: 0.1, y: 0.2, width: 0.14, height: 0.025, text: block.text, originalText: block.text,
      origX: 0.1, origY: 0.2, origWidth: 0.1, origHeight: 0.02, opaqueBg: true, bgColor: '#ffffff',
      fontFamily: 'Times New Roman', bold: true, underline: false, textAlign: 'left',
    });
  });

  it('counts as untouched only while its text and everything but its grown height are as they started', () => {
    const start = blockEditAnnotation(block, 1, '#111827', '#ffffff', 'b1');
    expect(isUntouchedBlockEdit({ ...start, height: 0.05 }, start)).toBe(true);
    expect(isUntouchedBlockEdit({ ...start, text: 'Alpha' }, start)).toBe(false);
    expect(isUntouchedBlockEdit({ ...start, x: 0.2 }, start)).toBe(false);
    expect(isUntouchedBlockEdit({ ...start, bold: false }, start)).toBe(false);
    const free = freeTextAnnotation({ x: 0.1, y: 0.1 }, 1, '#111827', style, 'f1');
    expect(isUntouchedBlockEdit(free, free)).toBe(false);
  });

  it('has no box once emptied, and a free text never hides', () => {
    const a = blockEditAnnotation(block, 1, '#111827', '#ffffff', 'b1');
    expect(isHiddenReplacement({ ...a, text: '  ' })).toBe(true);
    expect(isHiddenReplacement(a)).toBe(false);
    const free: AnnotationItem = freeTextAnnotation({ x: 0.1, y: 0.1 }, 1, '#111827', style, 'f1');
    expect(isHiddenReplacement(free)).toBe(false);
  });
});

describe('a free text', () => {
  it.each([
    [0.8, 0.22],
    [0.6, 0.32],
    [0.1, 0.45],
  ])('pressed at x %f is %f wide', (x, width) => {
    const a = freeTextAnnotation({ x, y: 0.5 }, 2, '#111827', style, 'f1');
    expect(a.width).toBeCloseTo(width);
    expect(a).toMatchObject({ height: 0.036, text: '', fontSize: 14, italic: true, textAlign: 'center', opaqueBg: false });
  });
});
