import { describe, expect, it } from 'vitest';
import {
  CROP_DEFAULTS,
  HEADER_FOOTER_DEFAULTS,
  WATERMARK_DEFAULTS,
  cropArguments,
  headerFooterOptions,
  numberFromField,
  watermarkOptions,
} from '../../src/dialogs/stampOptions';

describe('the stamp and crop records', () => {
  it.each([
    ['', 0],
    ['  ', 0],
    ['20', 20],
    ['-5', -5],
    ['400', 400],
    ['12.5', 12.5],
    ['abc', 0],
  ])('reads the number field %j as %d', (text, value) => {
    expect(numberFromField(text)).toBe(value);
  });

  it('sends the watermark defaults without a page range, and a typed range and angle as they are', () => {
    expect(watermarkOptions(WATERMARK_DEFAULTS)).toEqual({
      text: 'CONFIDENTIAL',
      fontSize: 48,
      opacity: 0.25,
      angleDeg: 45,
      color: '#DC2626',
    });
    expect('pageRange' in watermarkOptions(WATERMARK_DEFAULTS)).toBe(false);
    const options = watermarkOptions({ ...WATERMARK_DEFAULTS, pageRange: '2-3', angle: '-400', opacityPercent: 10 });
    expect(options).toMatchObject({ pageRange: '2-3', angleDeg: -400, opacity: 0.1 });
    expect(watermarkOptions({ ...WATERMARK_DEFAULTS, angle: '' }).angleDeg).toBe(0);
  });

  it('sends every header and footer slot, with page numbers always on at 10 points', () => {
    const cleared = Object.fromEntries(Object.keys(HEADER_FOOTER_DEFAULTS).map((k) => [k, ''])) as typeof HEADER_FOOTER_DEFAULTS;
    expect(headerFooterOptions(cleared)).toEqual({ ...cleared, includePageNumbers: true, fontSize: 10 });
    expect(headerFooterOptions(HEADER_FOOTER_DEFAULTS)).toMatchObject({
      headerCenter: 'RovoziRov Document',
      footerCenter: 'Page {page} of {total}',
    });
  });

  it('sends an emptied margin as 0, the others as entered, and an empty range as null', () => {
    expect(cropArguments(CROP_DEFAULTS)).toEqual({ marginLeft: 20, marginRight: 20, marginTop: 20, marginBottom: 20, pageRange: null });
    expect(cropArguments({ margins: { ...CROP_DEFAULTS.margins, top: '', left: '-3' }, pageRange: '1-3' })).toEqual({
      marginLeft: -3,
      marginRight: 20,
      marginTop: 0,
      marginBottom: 20,
      pageRange: '1-3',
    });
  });
});
