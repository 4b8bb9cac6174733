// PDFs the viewer's tests look at: Letter pages, each with a black band
// across the page and a line of Helvetica text, so a picture of a page tells
// which page it is and the text can be found, searched and retyped.

import { execFileSync } from 'node:child_process';
import { pagesPdf, textLine } from './pdf.mjs';

/**
 * pages: [{ band: [top, bottom] as fractions from the top, text?, textAt?: fraction from the top }].
 * A page without text has no font and no text at all (a "scanned" page).
 */
export function bandedPdf(pages, options = {}) {
  return pagesPdf(
    pages.map(({ band, text, textAt = 0.25 }) => {
      const [top, bottom] = band;
      let content = `0 0 0 rg 0 ${(792 * (1 - bottom)).toFixed(2)} 612 ${(792 * (bottom - top)).toFixed(2)} re f`;
      if (text) content += `\n${textLine(text, 72, (792 * (1 - textAt)).toFixed(2), 14)}`;
      return { content, usesFont: Boolean(text) };
    }),
    options,
  );
}

/** The three-page document of the viewer's tests. */
export function threeBandPdf() {
  return bandedPdf([
    { band: [0.08, 0.14], text: 'Alpha original words' },
    { band: [0.3, 0.36], text: 'Beta second page' },
    { band: [0.45, 0.51], text: 'Gamma third page' },
  ]);
}

/** A long document: the band walks down the page with the page number. */
export function longPdf(count) {
  return bandedPdf(
    Array.from({ length: count }, (_, i) => {
      const top = 0.05 + (i % 10) * 0.08;
      return { band: [top, top + 0.04], text: `Page ${i + 1} of ${count}`, textAt: 0.95 };
    }),
  );
}

/** A page of a PDF rendered by poppler: its size and a reader of its RGB pixels. */
export function pageRaster(path, page, dpi = 72) {
  const ppm = execFileSync('pdftoppm', ['-r', String(dpi), '-f', String(page), '-l', String(page), path], { maxBuffer: 256 << 20 });
  // Binary PPM: "P6", width, height, "255", one white-space byte, then RGB.
  const fields = [];
  let at = 0;
  while (fields.length < 4) {
    while (/\s/.test(String.fromCharCode(ppm[at]))) at++;
    const start = at;
    while (!/\s/.test(String.fromCharCode(ppm[at]))) at++;
    fields.push(ppm.subarray(start, at).toString('latin1'));
  }
  const data = ppm.subarray(at + 1);
  const width = Number(fields[1]);
  const height = Number(fields[2]);
  const pixel = (x, y) => {
    const i = (y * width + x) * 3;
    return [data[i], data[i + 1], data[i + 2]];
  };
  return {
    width,
    height,
    /** The pixel at fractions of the page from its top-left corner. */
    at: (fx, fy) => pixel(Math.min(width - 1, Math.floor(fx * width)), Math.min(height - 1, Math.floor(fy * height))),
    /** How many pixels of the page (or of a box in fractions) satisfy `test`. */
    count(test, box = { x: 0, y: 0, width: 1, height: 1 }) {
      let n = 0;
      const x0 = Math.floor(box.x * width);
      const y0 = Math.floor(box.y * height);
      const x1 = Math.min(width, Math.ceil((box.x + box.width) * width));
      const y1 = Math.min(height, Math.ceil((box.y + box.height) * height));
      for (let y = y0; y < y1; y++) for (let x = x0; x < x1; x++) if (test(pixel(x, y))) n++;
      return n;
    },
  };
}

/** Close to a colour given as "#RRGGBB", within `tolerance` per channel. */
export function near(hex, tolerance = 40) {
  const target = [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
  return (rgb) => rgb.every((v, i) => Math.abs(v - target[i]) <= tolerance);
}
