// The three conversions of the convert dialog: titles, choices and outputs.
import type { ModalId } from '../state/types';

export type ConvertKind = 'word' | 'excel' | 'ppt';
export type WordMode = 'editable' | 'visual';
export type SheetFormat = 'xlsx' | 'csv';
export type SlideMode = 'visual' | 'editable';

export const CONVERT_KIND_OF: Partial<Record<ModalId, ConvertKind>> = {
  convertWord: 'word',
  convertExcel: 'excel',
  convertPpt: 'ppt',
};

export const CONVERT_TITLES: Record<ConvertKind, string> = {
  word: 'Convert PDF → Word (.docx)',
  excel: 'Convert PDF → Excel (.xlsx)',
  ppt: 'Convert PDF → PowerPoint (.pptx)',
};

export interface OptionCard<T extends string> {
  value: T;
  heading: string;
  badge: string;
  description: string;
  recommended: boolean;
}

export const WORD_OPTIONS: ReadonlyArray<OptionCard<WordMode>> = [
  {
    value: 'editable',
    heading: 'Editable Layout (Recommended)',
    badge: 'Editable',
    description:
      'Automatically detects headings, reflows paragraphs, preserves bold/italic/fonts/alignment, and builds native bordered Word tables.',
    recommended: true,
  },
  {
    value: 'visual',
    heading: 'Exact Visual Layout (100% Fidelity)',
    badge: 'Pixel-Accurate',
    description:
      'Preserves the exact visual appearance of each PDF page (ideal for scanned PDFs, brochures, complex forms, or certificates).',
    recommended: false,
  },
];

export const SHEET_OPTIONS: ReadonlyArray<OptionCard<SheetFormat>> = [
  {
    value: 'xlsx',
    heading: 'Excel Workbook (.xlsx — Recommended)',
    badge: 'Multi-Sheet',
    description:
      'Native Excel workbook with one worksheet per page, shaded bold headers, clean borders, auto-fitted column widths, and numeric cell types.',
    recommended: true,
  },
  {
    value: 'csv',
    heading: 'CSV Spreadsheet (.csv)',
    badge: 'Lightweight UTF-8',
    description: 'Lightweight comma-separated text format for quick database imports or simple data processing.',
    recommended: false,
  },
];

export const SLIDE_OPTIONS: ReadonlyArray<OptionCard<SlideMode>> = [
  {
    value: 'visual',
    heading: 'Exact Visual Slides (Recommended)',
    badge: '100% Fidelity',
    description: 'Matches the PDF aspect ratio and preserves graphics, colors, and slide layout with 100% visual accuracy.',
    recommended: true,
  },
  {
    value: 'editable',
    heading: 'Editable Text & Bullets',
    badge: 'Editable Text',
    description: 'Extracts titles and bullet points into editable PowerPoint text boxes, automatically paginating long pages.',
    recommended: false,
  },
];

/** The save dialog's proposal for an output: default name, filter name, extension. */
export function convertOutput(kind: ConvertKind, sheetFormat: SheetFormat, fileName: string): [string, string, string] {
  const base = fileName.replace(/\.pdf$/i, '');
  if (kind === 'word') return [`${base}.docx`, 'Word Document', 'docx'];
  if (kind === 'ppt') return [`${base}.pptx`, 'PowerPoint Presentation', 'pptx'];
  return sheetFormat === 'csv' ? [`${base}.csv`, 'CSV Spreadsheet', 'csv'] : [`${base}.xlsx`, 'Excel Workbook', 'xlsx'];
}

/** The office suite's own conversion is tried for a whole document below this size. */
export const NATIVE_WORD_LIMIT_BYTES = 15 * 1024 * 1024;

export function tryNativeWord(mode: WordMode, rangeText: string, byteLength: number): boolean {
  return mode === 'editable' && rangeText.trim() === '' && byteLength < NATIVE_WORD_LIMIT_BYTES;
}

/** The dialog's percentage for a builder's (done, total): 10 before the first page, 85 after the last. */
export function builderPercent(done: number, total: number): number {
  return Math.round(10 + (done / Math.max(1, total)) * 75);
}
