import type { XlsxSheetInput } from '../backend/records';

const quoted = (field: string) => `"${field.replace(/"/g, '""')}"`;

function csvField(field: string): string {
  return /[",\r\n]/.test(field) ? quoted(field) : field;
}

/**
 * The sheets as one CSV text: a byte order mark, a quoted "--- name ---" line
 * before each sheet when there are several, CR LF after every line.
 */
export function sheetsToCsv(sheets: readonly XlsxSheetInput[]): string {
  let text = '\uFEFF';
  for (const sheet of sheets) {
    if (sheets.length > 1) text += `${quoted(`--- ${sheet.name} ---`)}\r\n`;
    for (const row of sheet.rows) text += `${row.map(csvField).join(',')}\r\n`;
  }
  return text;
}
