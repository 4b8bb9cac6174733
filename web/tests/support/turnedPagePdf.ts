// A small page of text (a title, a three-column table, a closing line) that
// can be shown turned, for the tests of reading turned pages.

import { pdfFromObjects } from './pdfBytes';

export const LINES: Array<[number, number, string]> = [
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
export function turnedPagePdf(rotate: number, drawnTurned = false): Uint8Array {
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
  return pdfFromObjects(objects);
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

export const TURNS = [0, 90, 180, 270];
