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
import '../support/promiseWithResolvers';

const LINES: Array<[number, number, string]> = [
  [50, 340, 'Quarterly report'],
  [50, 310, 'Item'],
  [160, 310, 'Qty'],
  [230, 310, 'Price'],
  [50, 294, 'Apples'],
  [160, 294, '12'],
  [230, 294, '3,50'],
  [50, 278, 'Pears'],
  [160, 278, '7'],
  [230, 278, '1,25'],
  [50, 240, 'Closing words of the page.'],
];

/**
 * One 300 x 400 point page with a title, a three-column table and a closing
 * line, shown with `rotate`. With `drawnTurned` the content is drawn turned
 * back by the same angle, so the page is shown upright as a whole.
 */
function pagePdf(rotate: number, drawnTurned = false): Uint8Array {
  let content = drawnTurned ? `q ${turnBack(rotate)} cm ` : '';
  for (const [x, y, text] of LINES) content += `BT /F1 ${y === 340 ? 16 : 11} Tf ${x} ${y} Td (${text}) Tj ET `;
  if (drawnTurned) content += 'Q';
  const box = drawnTurned && rotate % 180 === 90 ? '0 0 400 300' : '0 0 300 400';
  const objects = [
    '<< /Type /Catalog /Pages 2 0 R >>',
    '<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
    `<< /Type /Page /Parent 2 0 R /MediaBox [${box}] /Rotate ${rotate} /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>`,
    '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>',
    `<< /Length ${content.length} >>\nstream\n${content}\nendstream`,
  ];
  let out = '%PDF-1.7\n';
  const offsets: number[] = [];
  objects.forEach((body, i) => {
    offsets.push(out.length);
    out += `${i + 1} 0 obj\n${body}\nendobj\n`;
  });
  const xref = out.length;
  out += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const offset of offsets) out += `${String(offset).padStart(10, '0')} 00000 n \n`;
  out += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return new TextEncoder().encode(out);
}

/** The matrix that draws the 300 x 400 upright content turned anticlockwise by `rotate`, inside the turned media box. */
function turnBack(rotate: number): string {
  switch (rotate) {
    case 90:
      return '0 1 -1 0 400 0';
    case 180:
      return '-1 0 0 -1 300 400';
    case 270:
      return '0 -1 1 0 0 300';
    default:
      return '1 0 0 1 0 0';
  }
}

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

const TURNS = [0, 90, 180, 270];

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
