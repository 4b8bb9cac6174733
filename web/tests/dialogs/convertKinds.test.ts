import { describe, expect, it } from 'vitest';
import { NATIVE_WORD_LIMIT_BYTES, builderPercent, convertOutput, tryNativeWord } from '../../src/dialogs/convertKinds';

describe('tryNativeWord', () => {
  it.each([
    ['editable, blank range, small', 'editable', '  ', 1000, true],
    ['a typed range that covers every page', 'editable', '1-5', 1000, false],
    ['the visual mode', 'visual', '', 1000, false],
    ['exactly 15 MiB', 'editable', '', NATIVE_WORD_LIMIT_BYTES, false],
    ['one byte less', 'editable', '', NATIVE_WORD_LIMIT_BYTES - 1, true],
  ] as const)('%s', (_label, mode, range, size, expected) => {
    expect(tryNativeWord(mode, range, size)).toBe(expected);
  });
});

describe('convertOutput', () => {
  it.each([
    ['word', 'xlsx', 'Report.PDF', ['Report.docx', 'Word Document', 'docx']],
    ['excel', 'xlsx', 'a.pdf', ['a.xlsx', 'Excel Workbook', 'xlsx']],
    ['excel', 'csv', 'a.pdf', ['a.csv', 'CSV Spreadsheet', 'csv']],
    ['ppt', 'csv', 'notes', ['notes.pptx', 'PowerPoint Presentation', 'pptx']],
  ] as const)('%s (%s) of %s', (kind, format, name, expected) => {
    expect(convertOutput(kind, format, name)).toEqual(expected);
  });
});

describe('builderPercent', () => {
  it.each([
    [0, 4, 10],
    [1, 4, 29],
    [4, 4, 85],
    [0, 0, 10],
  ])('%i of %i pages is %i %%', (done, total, percent) => {
    expect(builderPercent(done, total)).toBe(percent);
  });
});
