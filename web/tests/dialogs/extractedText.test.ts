import { describe, expect, it } from 'vitest';
import { joinPageTexts, shownText } from '../../src/dialogs/extractedText';

describe('the extracted text', () => {
  it('puts a header over each page, trims each page, and leaves a blank line between pages', () => {
    expect(joinPageTexts(['  first\nline  ', '', 'third'])).toBe('--- Page 1 ---\nfirst\nline\n\n--- Page 2 ---\n\n\n--- Page 3 ---\nthird');
  });

  it('shows the notice for no pages, but copies an empty text', () => {
    expect(shownText([])).toBe('No selectable text found in this PDF.');
    expect(joinPageTexts([])).toBe('');
  });
});
