// Documents for the interface's end-to-end tests: text pages with words at
// chosen places (a small PDF writer of our own), scans made of them (the
// pages rasterised by pdftoppm and joined by the back end's images_to_pdf),
// and the second readers that check what the window wrote.

import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { removeDir } from './app.mjs';

const escapeText = (text) => text.replace(/[\\()]/g, (c) => `\\${c}`);

/**
 * A PDF of text pages. Each page is a list of {text, x, y, size, bold}, with
 * y measured from the top of the page to the baseline, in points. `sizes`
 * gives single pages their own [width, height].
 */
export function textPdf(pages, { width = 612, height = 792, sizes = [] } = {}) {
  const objects = [];
  const add = (body) => objects.push(body) && objects.length;
  const catalog = add(null);
  const tree = add(null);
  const regular = add('<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>');
  const bold = add('<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>');
  const kids = [];
  for (const [index, lines] of pages.entries()) {
    const [pageWidth, pageHeight] = sizes[index] ?? [width, height];
    const ops = lines
      .map((l) => `BT /${l.bold ? 'F2' : 'F1'} ${l.size ?? 11} Tf ${l.x ?? 72} ${pageHeight - l.y} Td (${escapeText(l.text)}) Tj ET`)
      .join('\n');
    const content = add(`<< /Length ${Buffer.byteLength(ops, 'latin1')} >>\nstream\n${ops}\nendstream`);
    kids.push(
      add(
        `<< /Type /Page /Parent ${tree} 0 R /MediaBox [0 0 ${pageWidth} ${pageHeight}] ` +
          `/Resources << /Font << /F1 ${regular} 0 R /F2 ${bold} 0 R >> >> /Contents ${content} 0 R >>`,
      ),
    );
  }
  objects[catalog - 1] = `<< /Type /Catalog /Pages ${tree} 0 R >>`;
  objects[tree - 1] = `<< /Type /Pages /Kids [${kids.map((k) => `${k} 0 R`).join(' ')}] /Count ${kids.length} >>`;
  let out = '%PDF-1.7\n';
  const offsets = [];
  objects.forEach((body, i) => {
    offsets.push(Buffer.byteLength(out, 'latin1'));
    out += `${i + 1} 0 obj\n${body}\nendobj\n`;
  });
  const xref = Buffer.byteLength(out, 'latin1');
  out += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const offset of offsets) out += `${String(offset).padStart(10, '0')} 00000 n \n`;
  out += `trailer\n<< /Size ${objects.length + 1} /Root ${catalog} 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return Buffer.from(out, 'latin1');
}

/** One page per entry, each a few lines of large words: easy reading for OCR. */
export function wordPages(pageWords) {
  return textPdf(pageWords.map((words) => words.map((text, i) => ({ text, x: 72, y: 120 + i * 60, size: 32 }))));
}

/** Runs one back-end command through the real dispatcher, as the page does. */
export function invokeBackend(name, args) {
  const bin = process.env.ROVOZIROV_INVOKE;
  if (!bin) throw new Error('ROVOZIROV_INVOKE must name rovozirov-invoke');
  return JSON.parse(execFileSync(bin, [name, '-'], { input: JSON.stringify(args), maxBuffer: 1 << 28 }).toString('utf8'));
}

/** The text PDF rasterised at `dpi` and rebuilt from its page images: a scan without any text. */
export function scanPdf(pdfBytes, outputPath, dpi = 100) {
  const work = mkdtempSync(join(tmpdir(), 'rovozirov-e2e-scan-'));
  try {
    writeFileSync(join(work, 'source.pdf'), pdfBytes);
    execFileSync('pdftoppm', ['-r', String(dpi), '-png', join(work, 'source.pdf'), join(work, 'page')]);
    const images = readdirSync(work)
      .filter((f) => f.endsWith('.png'))
      .sort()
      .map((f) => join(work, f));
    invokeBackend('images_to_pdf', { imagePaths: images, outputPath });
    return readFileSync(outputPath);
  } finally {
    removeDir(work);
  }
}

/** The text of one page (or every page) as pdftotext reads it. */
export function pdfText(path, page) {
  const range = page ? ['-f', String(page), '-l', String(page)] : [];
  return execFileSync('pdftotext', [...range, '-layout', path, '-']).toString('utf8');
}

export function pdfPageCount(path) {
  const info = execFileSync('pdfinfo', [path]).toString('utf8');
  return Number(/^Pages:\s+(\d+)/m.exec(info)[1]);
}

/** pdfimages -list without its two header lines: one row per image. */
export function pdfImageRows(path) {
  return execFileSync('pdfimages', ['-list', path]).toString('utf8').trim().split('\n').slice(2);
}
