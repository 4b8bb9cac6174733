// Line diffs of two documents' page texts, and the report written from them.

export type DiffRowType = 'same' | 'removed' | 'added';

export interface DiffRow {
  type: DiffRowType;
  left: string;
  right: string;
}

export interface PageDiff {
  page: number;
  rows: DiffRow[];
  addedCount: number;
  removedCount: number;
}

/** Above this many line pairs on one page the table would be too large: lines are compared by position. */
export const DIFF_CELL_LIMIT = 160_000;

const same = (line: string): DiffRow => ({ type: 'same', left: line, right: line });
const removed = (line: string): DiffRow => ({ type: 'removed', left: line, right: '' });
const added = (line: string): DiffRow => ({ type: 'added', left: '', right: line });

export function diffLines(a: readonly string[], b: readonly string[]): DiffRow[] {
  const n = a.length;
  const m = b.length;
  return n * m > DIFF_CELL_LIMIT ? positionalDiff(a, b) : lcsDiff(a, b, n, m);
}

function positionalDiff(a: readonly string[], b: readonly string[]): DiffRow[] {
  const rows: DiffRow[] = [];
  for (let i = 0; i < Math.max(a.length, b.length); i++) {
    const x = a[i] ?? '';
    const y = b[i] ?? '';
    if (x === y) rows.push(same(x));
    else {
      if (x) rows.push(removed(x));
      if (y) rows.push(added(y));
    }
  }
  return rows;
}

function lcsDiff(a: readonly string[], b: readonly string[], n: number, m: number): DiffRow[] {
  // One flat table of (n + 1) x (m + 1) lengths of common tails.
  const width = m + 1;
  const table = new Uint32Array((n + 1) * width);
  for (let i = n - 1; i >= 0; i--) {
    for (let j = m - 1; j >= 0; j--) {
      table[i * width + j] =
        a[i] === b[j]
          ? table[(i + 1) * width + j + 1] + 1
          : Math.max(table[(i + 1) * width + j], table[i * width + j + 1]);
    }
  }
  const rows: DiffRow[] = [];
  let i = 0;
  let j = 0;
  while (i < n && j < m) {
    if (a[i] === b[j]) {
      rows.push(same(a[i]));
      i++;
      j++;
    } else if (table[(i + 1) * width + j] >= table[i * width + j + 1]) {
      rows.push(removed(a[i++]));
    } else {
      rows.push(added(b[j++]));
    }
  }
  while (i < n) rows.push(removed(a[i++]));
  while (j < m) rows.push(added(b[j++]));
  return rows;
}

/** A page's text as comparable lines: trimmed, without empty ones. */
export function comparableLines(text: string | undefined): string[] {
  if (!text) return [];
  return text
    .split(/\r?\n/)
    .map((line) => line.trim())
    .filter((line) => line !== '');
}

/** Page by page, up to the longer document; a page missing on one side compares as empty. */
export function comparePageTexts(a: readonly { text: string }[], b: readonly { text: string }[]): PageDiff[] {
  const pages: PageDiff[] = [];
  for (let j = 1; j <= Math.max(a.length, b.length); j++) {
    const rows = diffLines(comparableLines(a[j - 1]?.text), comparableLines(b[j - 1]?.text));
    pages.push({
      page: j,
      rows,
      addedCount: rows.filter((r) => r.type === 'added').length,
      removedCount: rows.filter((r) => r.type === 'removed').length,
    });
  }
  return pages;
}

/** The page to show first: the first with a change, else page 1. */
export function firstChangedPage(result: readonly PageDiff[]): number {
  return result.find((p) => p.addedCount > 0 || p.removedCount > 0)?.page ?? 1;
}

export function compareReport(result: readonly PageDiff[]): string {
  const lines = ['=== RovoziRov Document Compare Report ===', ''];
  for (const page of result) {
    lines.push(`--- Page ${page.page} (+${page.addedCount} added, -${page.removedCount} removed) ---`);
    for (const row of page.rows) {
      if (row.type === 'added') lines.push(`+ ${row.right}`);
      else if (row.type === 'removed') lines.push(`- ${row.left}`);
    }
    lines.push('');
  }
  return lines.join('\n');
}
