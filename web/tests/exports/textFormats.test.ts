import { describe, expect, it } from 'vitest';
import { buildPlainText, buildRtfDocument, escapeRtf } from '../../src/exports/textFormats';
import type { PageText } from '../../src/text/pageText';

const page = (pageNumber: number, text: string): PageText => ({ pageNumber, text, rows: [] });

describe('Rich Text escaping', () => {
  it.each([
    ['plain ASCII', 'Total: 12 (net)', 'Total: 12 (net)'],
    ['backslash, then braces', 'C:\\dir {x}', 'C:\\\\dir \\{x\\}'],
    ['a brace after a backslash is escaped once each', '\\{', '\\\\\\{'],
    ['DEL (127) is kept', '\x7f', '\x7f'],
    ['é (233)', 'café', 'caf\\u233?'],
    ['the last positive unit', '\u7fff', '\\u32767?'],
    ['U+A000 as a signed 16-bit number', '\ua000', '\\u-24576?'],
    ['U+FFFF', '\uffff', '\\u-1?'],
    ['an emoji as its two surrogates', '😀', '\\u-10179?\\u-8704?'],
    ['LF and CRLF become \\par', 'a\nb\r\nc', 'a\\par\nb\\par\nc'],
    ['a lone CR stays', 'a\rb', 'a\rb'],
  ])('%s', (_name, text, rtf) => {
    expect(escapeRtf(text)).toBe(rtf);
  });
});

describe('Rich Text document', () => {
  it('has the header, a bold heading per page, page breaks between pages and trimmed texts', () => {
    const rtf = buildRtfDocument([page(1, '  First {page}\n'), page(2, ''), page(3, 'Último')]);
    expect(rtf).toBe(
      '{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Calibri;}}\\fs22\n' +
        '{\\b Page 1}\\par\nFirst \\{page\\}\\page\n' +
        '{\\b Page 2}\\par\n\\page\n' +
        '{\\b Page 3}\\par\n\\u218?ltimo\n}',
    );
  });
});

describe('plain text', () => {
  it('writes one "=== Page N ===" block per page, a blank line apart', () => {
    expect(buildPlainText([page(1, ' one\ntwo \n'), page(2, ''), page(3, 'three')])).toBe(
      '=== Page 1 ===\none\ntwo\n\n=== Page 2 ===\n\n\n=== Page 3 ===\nthree',
    );
  });
});
