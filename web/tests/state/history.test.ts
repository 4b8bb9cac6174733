import { describe, expect, it } from 'vitest';
import { HISTORY_LIMIT, pushHistoryEntry, type HistoryState } from '../../src/state/history';
import type { HistoryEntry } from '../../src/state/types';

const entry = (n: number): HistoryEntry => ({ pdfBytes: new Uint8Array([n]), numPages: 1, currentPage: 1, annotations: [] });
const history = (length: number, index: number, saved: number | null): HistoryState => ({
  history: Array.from({ length }, (_, i) => entry(i)),
  historyIndex: index,
  savedHistoryIndex: saved,
});

describe('pushHistoryEntry keeps the saved marker on its entry', () => {
  it.each([
    ['saved entry before the index', history(3, 2, 0), 4, 0],
    ['saved entry among the discarded redo entries', history(4, 1, 3), 3, null],
    ['saved entry trimmed off the front', history(HISTORY_LIMIT, HISTORY_LIMIT - 1, 0), HISTORY_LIMIT, null],
    ['saved entry moved by the trim', history(HISTORY_LIMIT, HISTORY_LIMIT - 1, 4), HISTORY_LIMIT, 3],
    ['no saved entry', history(2, 1, null), 3, null],
  ])('%s', (_label, before, length, saved) => {
    const after = pushHistoryEntry(before, entry(99));
    expect(after.history).toHaveLength(length);
    expect(after.historyIndex).toBe(length - 1);
    expect(after.history[length - 1].pdfBytes[0]).toBe(99);
    expect(after.savedHistoryIndex).toBe(saved);
  });
});
