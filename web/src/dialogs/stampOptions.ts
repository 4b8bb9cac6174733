// The records the watermark, header and footer, and crop dialogs send, built
// from their fields as the user left them.
import type { HeaderFooterOptions, WatermarkOptions } from '../backend/records';

/** A number field as typed; an emptied field counts as 0. */
export function numberFromField(text: string): number {
  if (text.trim() === '') return 0;
  const value = Number(text);
  return Number.isFinite(value) ? value : 0;
}

export interface WatermarkFields {
  text: string;
  fontSize: number;
  /** 10 to 100, as the slider shows it. */
  opacityPercent: number;
  angle: string;
  color: string;
  pageRange: string;
}

export const WATERMARK_DEFAULTS: WatermarkFields = {
  text: 'CONFIDENTIAL',
  fontSize: 48,
  opacityPercent: 25,
  angle: '45',
  color: '#DC2626',
  pageRange: '',
};

export function watermarkOptions(fields: WatermarkFields): WatermarkOptions {
  const options: WatermarkOptions = {
    text: fields.text,
    fontSize: fields.fontSize,
    opacity: fields.opacityPercent / 100,
    angleDeg: numberFromField(fields.angle),
    color: fields.color,
  };
  // Without a range the back end stamps every page.
  if (fields.pageRange !== '') options.pageRange = fields.pageRange;
  return options;
}

export type HeaderFooterSlot = 'headerLeft' | 'headerCenter' | 'headerRight' | 'footerLeft' | 'footerCenter' | 'footerRight';

/** Header row, then footer row, each left to right; the placeholder names the slot. */
export const HEADER_FOOTER_SLOTS: ReadonlyArray<[HeaderFooterSlot, string]> = [
  ['headerLeft', 'Header Left'],
  ['headerCenter', 'Header Center'],
  ['headerRight', 'Header Right'],
  ['footerLeft', 'Footer Left'],
  ['footerCenter', 'Footer Center'],
  ['footerRight', 'Footer Right'],
];

export type HeaderFooterTexts = Record<HeaderFooterSlot, string>;

export const HEADER_FOOTER_DEFAULTS: HeaderFooterTexts = {
  headerLeft: '',
  headerCenter: 'RovoziRov Document',
  headerRight: '',
  footerLeft: '',
  footerCenter: 'Page {page} of {total}',
  footerRight: '',
};

export function headerFooterOptions(texts: HeaderFooterTexts): HeaderFooterOptions {
  return { ...texts, includePageNumbers: true, fontSize: 10 };
}

export type CropSide = 'left' | 'right' | 'top' | 'bottom';
export const CROP_SIDES: readonly CropSide[] = ['left', 'right', 'top', 'bottom'];

export interface CropFields {
  margins: Record<CropSide, string>;
  pageRange: string;
}

export const CROP_DEFAULTS: CropFields = {
  margins: { left: '20', right: '20', top: '20', bottom: '20' },
  pageRange: '',
};

export interface CropArguments {
  marginLeft: number;
  marginRight: number;
  marginTop: number;
  marginBottom: number;
  pageRange: string | null;
}

/** The margins as entered (the back end refuses what it cannot crop); an empty range means every page. */
export function cropArguments(fields: CropFields): CropArguments {
  return {
    marginLeft: numberFromField(fields.margins.left),
    marginRight: numberFromField(fields.margins.right),
    marginTop: numberFromField(fields.margins.top),
    marginBottom: numberFromField(fields.margins.bottom),
    pageRange: fields.pageRange === '' ? null : fields.pageRange,
  };
}
