// The page-range text of "Redact Page(s)": "1, 3-5" and the like.

/** The sign and digits a piece starts with, or null when it starts otherwise ("3abc" is 3, "x3" none). */
function leadingWholeNumber(piece: string): number | null {
  const match = /^[+-]?\d+/.exec(piece.trim());
  return match ? Number.parseInt(match[0], 10) : null;
}

/** The pages a range text names, each once, ascending, within 1..pageCount. */
export function parseRedactPageRange(text: string, pageCount: number): number[] {
  const pages = new Set<number>();
  for (const raw of text.split(',')) {
    const part = raw.trim();
    if (part === '') continue;
    if (part.includes('-')) {
      const [first, second] = part.split('-');
      const a = leadingWholeNumber(first);
      const b = leadingWholeNumber(second ?? '');
      if (a === null || b === null) continue;
      for (let page = Math.max(1, a); page <= Math.min(pageCount, b); page++) pages.add(page);
    } else {
      const page = leadingWholeNumber(part);
      if (page !== null && page >= 1 && page <= pageCount) pages.add(page);
    }
  }
  return [...pages].sort((a, b) => a - b);
}
