// The two text exports' file bodies, built from one record per page.
import type { PageText } from '../text/pageText';

const LINE_BREAK = /\r?\n/g;

function rtfUnit(unit: number): string {
  // \uN takes a signed 16-bit number; the "?" is what readers without
  // Unicode show instead.
  return `\\u${unit > 32767 ? unit - 65536 : unit}?`;
}

/** A page's text as Rich Text: braces and backslashes escaped, every UTF-16 unit above 127 as \uN?, line breaks as \par. */
export function escapeRtf(text: string): string {
  let out = '';
  for (let i = 0; i < text.length; i++) {
    const char = text[i];
    const unit = text.charCodeAt(i);
    if (char === '\\' || char === '{' || char === '}') out += `\\${char}`;
    else if (unit > 127) out += rtfUnit(unit);
    else out += char;
  }
  return out.replace(LINE_BREAK, '\\par\n');
}

/** One Rich Text document: a bold "Page N" heading before each page's text, a page break between pages. */
export function buildRtfDocument(pages: readonly PageText[]): string {
  const header = '{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Calibri;}}\\fs22\n';
  const body = pages
    .map((page) => `{\\b Page ${page.pageNumber}}\\par\n${escapeRtf(page.text.trim())}`)
    .join('\\page\n');
  return `${header}${body}\n}`;
}

/** "=== Page N ===" and the page's text, pages a blank line apart. */
export function buildPlainText(pages: readonly PageText[]): string {
  return pages.map((page) => `=== Page ${page.pageNumber} ===\n${page.text.trim()}`).join('\n\n');
}
