// The hit list of the sidebar's document search.
import { foldCaseKeepingIndex } from '../text/foldCase';

export interface SearchHit {
  page: number;
  snippet: string;
}

/** A page with a common word everywhere would otherwise flood the list. */
export const HITS_PER_PAGE = 8;
const BEFORE = 28;
const AFTER = 42;

/** The text around a match, white space squeezed, with "…" where the page text goes on. */
export function hitSnippet(text: string, start: number, end: number): string {
  const from = Math.max(0, start - BEFORE);
  const to = Math.min(text.length, end + AFTER);
  const body = text.slice(from, to).replace(/\s+/g, ' ').trim();
  return `${from > 0 ? '…' : ''}${body}${to < text.length ? '…' : ''}`;
}

/** Hits in page order, then by position; at most eight a page, none overlapping. */
export function findSearchHits(
  pages: readonly { pageNumber: number; text: string }[],
  query: string,
  caseSensitive: boolean,
): SearchHit[] {
  const needle = caseSensitive ? query.trim() : foldCaseKeepingIndex(query.trim());
  if (needle === '') return [];
  const hits: SearchHit[] = [];
  for (const { pageNumber, text } of pages) {
    const hay = caseSensitive ? text : foldCaseKeepingIndex(text);
    let count = 0;
    for (let at = hay.indexOf(needle); at >= 0 && count < HITS_PER_PAGE; at = hay.indexOf(needle, at + needle.length)) {
      hits.push({ page: pageNumber, snippet: hitSnippet(text, at, at + needle.length) });
      count += 1;
    }
  }
  return hits;
}
