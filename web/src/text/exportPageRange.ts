/**
 * The pages a conversion covers, from text such as "1-3, 5". Pieces that make
 * no sense are skipped; a range reaching past the last page is skipped whole.
 * Nothing usable, or an empty text, means every page.
 */
export function parseExportPageRange(text: string, pageCount: number): number[] {
  const every = () => Array.from({ length: Math.max(0, pageCount) }, (_, i) => i + 1);
  const trimmed = text.trim();
  if (!trimmed) return every();
  const pages: number[] = [];
  const seen = new Set<number>();
  const add = (page: number) => {
    if (!seen.has(page)) {
      seen.add(page);
      pages.push(page);
    }
  };
  for (const raw of trimmed.split(',')) {
    const piece = raw.trim();
    if (!piece) continue;
    if (piece.includes('-')) {
      const parts = piece.split('-');
      const from = leadingInteger(parts[0]);
      const to = leadingInteger(parts[1]);
      if (from === null || to === null || from < 1 || to < from || to > pageCount) continue;
      for (let p = from; p <= to; p++) add(p);
    } else {
      const page = leadingInteger(piece);
      if (page !== null && page >= 1 && page <= pageCount) add(page);
    }
  }
  return pages.length > 0 ? pages : every();
}

/** An optional sign and decimal digits at the start of the trimmed text; the rest is ignored. */
function leadingInteger(text: string | undefined): number | null {
  const match = /^[+-]?\d+/.exec((text ?? '').trim());
  return match ? Number.parseInt(match[0], 10) : null;
}
