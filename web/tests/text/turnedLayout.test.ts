// @vitest-environment node
// The Office conversions read a turned page's text along its lines: a page
// turned by the viewer (its /Rotate) or a page whose content is drawn turned
// and shown upright by its /Rotate gives the lines, cells and paragraphs of the
// same page read upright.
import { describe, expect, it } from 'vitest';
import { getDocument } from 'pdfjs-dist/legacy/build/pdf.mjs';
import { EXCEL_READING, POWERPOINT_READING, WORD_READING, groupTextLines, readLayoutPage } from '../../src/text/layoutLines';
import type { ContentItem, ItemReading } from '../../src/text/layoutLines';
import { editableSlides, sheetRows, wordBlocks } from '../../src/text/officeLayout';
import { TURNS, turnedPagePdf as pagePdf } from '../support/turnedPagePdf';
import '../support/promiseWithResolvers';

async function readPage(bytes: Uint8Array, reading: ItemReading) {
  const doc = await getDocument({ data: bytes, useSystemFonts: false, isEvalSupported: false, verbosity: 0 }).promise;
  try {
    const page = await doc.getPage(1);
    const view = page.getViewport({ scale: 1 });
    const content = await page.getTextContent();
    return { ...readLayoutPage(content.items as ContentItem[], view, reading), shownWidth: view.width, shownHeight: view.height };
  } finally {
    await doc.destroy();
  }
}

describe('Office layout of turned pages', () => {
  it.each(TURNS)('a page shown turned by %i gives the rows, blocks and slides of the upright page', async (rotate) => {
    const upright = await readPage(pagePdf(0), EXCEL_READING);
    const turned = await readPage(pagePdf(rotate), EXCEL_READING);
    expect(sheetRows(groupTextLines(turned.items))).toEqual(sheetRows(groupTextLines(upright.items)));
    expect(sheetRows(groupTextLines(turned.items))).toEqual([
      ['Quarterly report'],
      ['Item', 'Qty', 'Price'],
      ['Apples', '12', '3,50'],
      ['Pears', '7', '1,25'],
      ['Closing words of the page.'],
    ]);

    const word = await readPage(pagePdf(rotate), WORD_READING);
    const uprightWord = await readPage(pagePdf(0), WORD_READING);
    expect(wordBlocks(groupTextLines(word.items), word.width)).toEqual(wordBlocks(groupTextLines(uprightWord.items), uprightWord.width));

    const slides = await readPage(pagePdf(rotate), POWERPOINT_READING);
    const made = editableSlides(groupTextLines(slides.items), 1, slides.shownWidth, slides.shownHeight);
    expect(made.map((s) => [s.title, s.bodyLines])).toEqual([
      ['Quarterly report', ['Item   Qty   Price', 'Apples   12   3,50', 'Pears   7   1,25', 'Closing words of the page.']],
    ]);
  });

  it.each(TURNS)('content drawn turned and shown upright by a turn of %i reads as the upright page', async (rotate) => {
    const shown = await readPage(pagePdf(rotate, true), EXCEL_READING);
    expect([shown.shownWidth, shown.width]).toEqual([300, 300]);
    expect(sheetRows(groupTextLines(shown.items))).toEqual(sheetRows(groupTextLines((await readPage(pagePdf(0), EXCEL_READING)).items)));
  });
});
