// @vitest-environment node
// Text whose font gives pdf.js no characters for some glyphs, read for the
// Word conversion: the words on either side of such a glyph stay apart.
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { getDocument } from 'pdfjs-dist/legacy/build/pdf.mjs';
import { WORD_READING, groupTextLines, readLayoutItems, withoutControlCharacters } from '../../src/text/layoutLines';
import type { ContentItem } from '../../src/text/layoutLines';
import { wordBlocks } from '../../src/text/officeLayout';
import '../support/promiseWithResolvers';
import { pdfFromObjects } from '../support/pdfBytes';

/** One page whose font draws its space with code 2, a glyph named g3 that maps to no character (as subset fonts do). */
function pdfWithUnnamedSpace(): Uint8Array {
  const objects = [
    '<< /Type /Catalog /Pages 2 0 R >>',
    '<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
    '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 200] /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>',
    '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Type /Encoding /Differences [2 /g3] >> >>',
  ];
  const content = 'BT /F1 12 Tf 20 100 Td (Overview\\002of\\002the\\002model) Tj ET';
  objects.push(`<< /Length ${content.length} >>\nstream\n${content}\nendstream`);
  return pdfFromObjects(objects);
}

describe('glyphs without characters', () => {
  it('become spaces, as do other control characters', () => {
    expect(withoutControlCharacters('Overview\u0002of\u0002the')).toBe('Overview of the');
    expect(withoutControlCharacters('a\tb\nc\u001fd\u007fe\u0080f')).toBe('a b c d e\u0080f');
    const items = readLayoutItems(
      [
        { str: 'Overview\u0002of', transform: [12, 0, 0, 12, 72, 700], width: 60 },
        { str: '\u0002\u0003', transform: [12, 0, 0, 12, 140, 700], width: 10 },
      ],
      [1, 0, 0, -1, 0, 792],
      WORD_READING,
    );
    expect(items.map((i) => i.str)).toEqual(['Overview of']);
  });

  it('leave the words of a page drawn with such a font apart in its Word blocks', async () => {
    const standardFontDataUrl = fileURLToPath(new URL('../../node_modules/pdfjs-dist/standard_fonts/', import.meta.url));
    const task = getDocument({ data: pdfWithUnnamedSpace(), isEvalSupported: false, standardFontDataUrl });
    try {
      const doc = await task.promise;
      const page = await doc.getPage(1);
      const viewport = page.getViewport({ scale: 1 });
      const content = await page.getTextContent();
      // What pdf.js itself gives for the glyph.
      expect((content.items as ContentItem[]).map((i) => i.str).join('')).toContain('\u0002');
      const items = readLayoutItems(content.items as ContentItem[], viewport.transform, WORD_READING);
      const blocks = wordBlocks(groupTextLines(items), viewport.width);
      expect(JSON.stringify(blocks)).toContain('Overview of the model');
    } finally {
      await task.destroy();
    }
  });
});
