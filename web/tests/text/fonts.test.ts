import { describe, expect, it } from 'vitest';
import { FONT_FAMILIES, classifyPdfFont, fontCssStack, normalizeFontFamily } from '../../src/text/fonts';

describe('normalizeFontFamily', () => {
  it.each([
    ['', 'Arial'],
    [undefined, 'Arial'],
    [null, 'Arial'],
    // Only the exact base names map; other spellings go through the list.
    ['Times', 'Times New Roman'],
    ['times', 'Arial'],
    ['Courier', 'Courier New'],
    ['COURIER', 'Arial'],
    ['TIMES NEW ROMAN', 'Times New Roman'],
    ['segoe ui', 'Segoe UI'],
    ['Comic Sans MS', 'Arial'],
  ])('%j gives %s', (name, family) => {
    expect(normalizeFontFamily(name)).toBe(family);
  });

  it('gives every listed family back as the list writes it', () => {
    for (const family of FONT_FAMILIES) expect(normalizeFontFamily(family.toUpperCase())).toBe(family);
  });
});

describe('fontCssStack', () => {
  it.each([
    ['Palatino', "'Palatino Linotype', 'Book Antiqua', Palatino, serif"],
    ['Times', "'Times New Roman', Times, Georgia, serif"],
    ['unknown', 'Arial, Helvetica, sans-serif'],
    ['consolas', "Consolas, 'Courier New', monospace"],
  ])('%s draws with %s', (name, stack) => {
    expect(fontCssStack(name)).toBe(stack);
  });
});

describe('classifyPdfFont', () => {
  it.each([
    // Seven capitals are no subset tag: the prefix stays, the family still shows through.
    ['ABCDEFG+Arial', '', { fontFamily: 'Arial', bold: false, italic: false }],
    ['ABCDEF+TimesNewRomanPS-BoldItalicMT', '', { fontFamily: 'Times New Roman', bold: true, italic: true }],
    ['Arial,Bd', '', { fontFamily: 'Arial', bold: true, italic: false }],
    ['Arial,Bold', '', { fontFamily: 'Arial', bold: true, italic: false }],
    ['Tahoma-BI', '', { fontFamily: 'Tahoma', bold: false, italic: true }],
    ['Verdana_It', '', { fontFamily: 'Verdana', bold: false, italic: true }],
    ['Verdana-Ital', '', { fontFamily: 'Verdana', bold: false, italic: false }],
    ['Foo-B', '', { fontFamily: 'Arial', bold: true, italic: false }],
    ['Foo-Bx', '', { fontFamily: 'Arial', bold: false, italic: false }],
    ['Foo-I', '', { fontFamily: 'Arial', bold: false, italic: true }],
    // Words count anywhere in the name, so an Academico is taken for bold.
    ['Academico', 'serif', { fontFamily: 'Times New Roman', bold: true, italic: false }],
    ['Helvetica-Oblique', '', { fontFamily: 'Helvetica', bold: false, italic: true }],
    ['SegoeUI-Semibold', '', { fontFamily: 'Segoe UI', bold: true, italic: false }],
    ['MyriadPro-Black', '', { fontFamily: 'Arial', bold: true, italic: false }],
    ['DejaVuSansMono', '', { fontFamily: 'Courier New', bold: false, italic: false }],
    ['BookAntiqua', '', { fontFamily: 'Palatino', bold: false, italic: false }],
    // Consolas comes before the "mono"/"courier" rule; Calibri before Times.
    ['Consolas-Mono', '', { fontFamily: 'Consolas', bold: false, italic: false }],
    ['CalibriTimes', '', { fontFamily: 'Calibri', bold: false, italic: false }],
  ])('%s (hint %j)', (name, hint, expected) => {
    expect(classifyPdfFont(name, hint)).toEqual(expected);
  });

  it.each([
    ['serif', 'Times New Roman'],
    ['monospace', 'Courier New'],
    ['sans-serif', 'Arial'],
    ['', 'Arial'],
    [undefined, 'Arial'],
  ])('a name without a family word takes it from the hint %j', (hint, family) => {
    expect(classifyPdfFont('F1', hint).fontFamily).toBe(family);
    expect(classifyPdfFont('LucidaConsole', hint).fontFamily).toBe(family);
  });

  it('takes an absent name and hint', () => {
    expect(classifyPdfFont(undefined, null)).toEqual({ fontFamily: 'Arial', bold: false, italic: false });
  });
});
