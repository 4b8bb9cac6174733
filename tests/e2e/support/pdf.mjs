// Small PDF builders for the tests (the window only moves bytes; the back
// end's own tests check PDF structure).

import { randomBytes } from 'node:crypto';
import { deflateSync } from 'node:zlib';

// A PDF file of numbered objects (1..n, catalog first); each object is a
// list of pieces, strings (Latin-1) or Buffers.
export function pdfFile(objects) {
  const parts = [];
  const offsets = [];
  let length = 0;
  const push = (chunk) => {
    const buffer = typeof chunk === 'string' ? Buffer.from(chunk, 'latin1') : chunk;
    parts.push(buffer);
    length += buffer.length;
  };
  push('%PDF-1.7\n%\xe2\xe3\xcf\xd3\n');
  for (let number = 1; number < objects.length; number++) {
    offsets[number] = length;
    push(`${number} 0 obj\n`);
    for (const piece of objects[number]) push(piece);
    push('\nendobj\n');
  }
  const xref = length;
  push(`xref\n0 ${objects.length}\n0000000000 65535 f \n`);
  for (let i = 1; i < objects.length; i++) push(`${String(offsets[i]).padStart(10, '0')} 00000 n \n`);
  push(`trailer\n<< /Size ${objects.length} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`);
  return Buffer.concat(parts);
}

// A valid one-page PDF of about `size` bytes: the bulk is an unreferenced
// stream of random bytes, so every byte value 0..255 crosses the bridge.
export function largePdf(size) {
  const payload = randomBytes(Math.max(0, size - 600));
  return pdfFile([
    null,
    ['<< /Type /Catalog /Pages 2 0 R >>'],
    ['<< /Type /Pages /Kids [3 0 R] /Count 1 >>'],
    ['<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>'],
    ['<< /Length 0 >>\nstream\n\nendstream'],
    [`<< /Length ${payload.length} >>\nstream\n`, payload, '\nendstream'],
  ]);
}

// Pages of one grey picture each, 1 MiB of noise stored with Flate at level 0
// (nothing shrinks and no tool recompresses it): what a scan looks like to the
// tools, with every byte reachable from the page tree. With `text`, each page
// also carries the line "Page N" in Helvetica over its picture.
export function scannedPdf(pages, { text = false } = {}) {
  const side = 1024;
  const kids = Array.from({ length: pages }, (_, i) => `${3 + 3 * i} 0 R`).join(' ');
  const objects = [null, ['<< /Type /Catalog /Pages 2 0 R >>'], [`<< /Type /Pages /Kids [${kids}] /Count ${pages} >>`]];
  const font = 3 + 3 * pages;
  for (let i = 0; i < pages; i++) {
    const page = 3 + 3 * i;
    const content = `q 612 0 0 792 0 0 cm /Im0 Do Q${text ? ` BT /F1 24 Tf 72 700 Td (Page ${i + 1}) Tj ET` : ''}`;
    const fonts = text ? ` /Font << /F1 ${font} 0 R >>` : '';
    const picture = deflateSync(randomBytes(side * side), { level: 0 });
    objects[page] = [
      `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /Im0 ${page + 2} 0 R >>${fonts} >> /Contents ${page + 1} 0 R >>`,
    ];
    objects[page + 1] = [`<< /Length ${content.length} >>\nstream\n${content}\nendstream`];
    objects[page + 2] = [
      `<< /Type /XObject /Subtype /Image /Width ${side} /Height ${side} /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode /Length ${picture.length} >>\nstream\n`,
      picture,
      '\nendstream',
    ];
  }
  if (text) objects[font] = ['<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>'];
  return pdfFile(objects);
}

const escapePdfText = (text) => text.replace(/[\\()]/g, (c) => `\\${c}`);

/** One line of Helvetica text at (x, y) points from the bottom left. */
export const textLine = (text, x, y, size) => `BT /F1 ${size} Tf ${x} ${y} Td (${escapePdfText(text)}) Tj ET`;

/**
 * Pages from their content streams, Letter (612 x 792 points) unless
 * `pageSize` says otherwise. Pages that say `usesFont` get Helvetica (WinAnsi)
 * as /F1; the others have no resources. `bookmarks` are top-level outline
 * titles, the i-th pointing at page i + 1. A page's `rotate` becomes its /Rotate.
 */
export function pagesPdf(pages, { bookmarks = [], pageSize: [width, height] = [612, 792] } = {}) {
  const pageIds = pages.map((_, i) => 4 + i * 2);
  const outlineId = 4 + pages.length * 2;
  const outlines = bookmarks.length > 0 ? ` /Outlines ${outlineId} 0 R` : '';
  const objects = [
    null,
    [`<< /Type /Catalog /Pages 2 0 R${outlines} >>`],
    [`<< /Type /Pages /Kids [${pageIds.map((id) => `${id} 0 R`).join(' ')}] /Count ${pages.length} >>`],
    ['<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>'],
  ];
  pages.forEach(({ content, usesFont, rotate }, i) => {
    const resources = usesFont ? '/Resources << /Font << /F1 3 0 R >> >> ' : '';
    const turn = rotate ? `/Rotate ${rotate} ` : '';
    objects[pageIds[i]] = [`<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ${width} ${height}] ${turn}${resources}/Contents ${pageIds[i] + 1} 0 R >>`];
    objects[pageIds[i] + 1] = [`<< /Length ${Buffer.byteLength(content, 'latin1')} >>\nstream\n${content}\nendstream`];
  });
  if (bookmarks.length > 0) {
    const item = (i) => outlineId + 1 + i;
    objects[outlineId] = [`<< /Type /Outlines /First ${item(0)} 0 R /Last ${item(bookmarks.length - 1)} 0 R /Count ${bookmarks.length} >>`];
    bookmarks.forEach((title, i) => {
      const links = `${i > 0 ? ` /Prev ${item(i - 1)} 0 R` : ''}${i < bookmarks.length - 1 ? ` /Next ${item(i + 1)} 0 R` : ''}`;
      objects[item(i)] = [`<< /Title (${escapePdfText(title)}) /Parent ${outlineId} 0 R${links} /Dest [${pageIds[i]} 0 R /Fit] >>`];
    });
  }
  return pdfFile(objects);
}

// A valid PDF of Letter pages, each showing its line of text in Helvetica
// (so a second reader finds the text and the pages are told apart).
export function textPdf(pageTexts) {
  return pagesPdf(pageTexts.map((text) => ({ content: textLine(text, 72, 700, 24), usesFont: true })));
}

// Pages with lines of Helvetica placed where given: each page is a list of
// { text, x, y, size } in points from the bottom left, so a test knows which
// fraction of the page a word covers.
export function placedTextPdf(pages, pageSize) {
  const content = (lines) => lines.map(({ text, x, y, size = 24 }) => textLine(text, x, y, size)).join('\n');
  return pagesPdf(pages.map((lines) => ({ content: content(lines), usesFont: true })), { pageSize });
}

// A one-page PDF whose page tree also holds a node that lists itself: readers
// that walk the whole tree stop at the loop, while page 1 still draws.
export function loopedPageTreePdf(text) {
  const content = textLine(text, 72, 700, 24);
  return pdfFile([
    null,
    ['<< /Type /Catalog /Pages 2 0 R >>'],
    ['<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 1 >>'],
    ['<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 6 0 R >> >> /Contents 4 0 R >>'],
    [`<< /Length ${content.length} >>\nstream\n${content}\nendstream`],
    ['<< /Type /Pages /Parent 2 0 R /Kids [5 0 R] /Count 0 >>'],
    ['<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>'],
  ]);
}
