// @vitest-environment node
// The page text that search, comparison, the extracted-text dialog and the text
// exports read keeps a turned page's lines as lines: whether the page is turned
// by its /Rotate (text upright in the file) or its content is drawn turned and
// shown upright by its /Rotate (text running up or down the file's page).
import { describe, expect, it } from 'vitest';
import { getDocument } from 'pdfjs-dist/legacy/build/pdf.mjs';
import { pageTextFromItems } from '../../src/text/pageText';
import type { RawTextItem } from '../../src/text/pageText';
import { TURNS, turnedPagePdf } from '../support/turnedPagePdf';
import '../support/promiseWithResolvers';

async function pageText(bytes: Uint8Array) {
  const doc = await getDocument({ data: bytes, useSystemFonts: false, isEvalSupported: false, verbosity: 0 }).promise;
  try {
    const content = await (await doc.getPage(1)).getTextContent();
    return pageTextFromItems(1, content.items as RawTextItem[]);
  } finally {
    await doc.destroy();
  }
}

const UPRIGHT = {
  pageNumber: 1,
  text: ['Quarterly report', 'Item   Qty   Price', 'Apples   12   3,50', 'Pears   7   1,25', 'Closing words of the page.'].join('\n'),
  rows: [['Quarterly report'], ['Item', 'Qty', 'Price'], ['Apples', '12', '3,50'], ['Pears', '7', '1,25'], ['Closing words of the page.']],
};

describe('page text of turned pages', () => {
  it.each(TURNS.flatMap((rotate) => [[rotate, false] as const, [rotate, true] as const]))(
    'a page with /Rotate %i (content drawn turned: %s) gives the lines of the upright page',
    async (rotate, drawnTurned) => {
      expect(await pageText(turnedPagePdf(rotate, drawnTurned))).toEqual(UPRIGHT);
    },
  );
});
