// The extracted-text view: every page under its header line.

export const NO_TEXT_MESSAGE = 'No selectable text found in this PDF.';

/** "--- Page N ---", a line break and the page's trimmed text; pages apart by a blank line. */
export function joinPageTexts(pages: readonly string[]): string {
  return pages.map((text, index) => `--- Page ${index + 1} ---\n${text.trim()}`).join('\n\n');
}

/** What the text area shows: the joined text, or the notice when there are no pages. */
export function shownText(pages: readonly string[]): string {
  return pages.length === 0 ? NO_TEXT_MESSAGE : joinPageTexts(pages);
}
