import { describe, expect, it } from 'vitest';
import { sheetsToCsv } from '../../src/dialogs/csvText';

describe('sheetsToCsv', () => {
  it('quotes fields with a comma, a quote or a line break, and leaves empty fields empty', () => {
    const csv = sheetsToCsv([{ name: 'Page 1', rows: [['a,b', 'say "hi"', '', 'two\nlines', 'cr\rx', 'plain']] }]);
    expect(csv).toBe('\uFEFF"a,b","say ""hi""",,"two\nlines","cr\rx",plain\r\n');
  });

  it('puts a quoted separator line before each page only when there are several', () => {
    const sheets = [1, 2, 3].map((n) => ({ name: `Page ${n}`, rows: [[`r${n}`]] }));
    expect(sheetsToCsv(sheets)).toBe('\uFEFF"--- Page 1 ---"\r\nr1\r\n"--- Page 2 ---"\r\nr2\r\n"--- Page 3 ---"\r\nr3\r\n');
    expect(sheetsToCsv(sheets.slice(0, 1))).toBe('\uFEFFr1\r\n');
  });
});
