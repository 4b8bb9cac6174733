// A tab's undo history: snapshots taken after each change, at most
// HISTORY_LIMIT of them. The history also remembers which entry holds the
// state last opened, reloaded or saved, so "unsaved" means exactly "not at
// that entry" — also after the entry has been trimmed away, when no entry is
// saved any more.
import type { AnnotationItem } from '../backend/records';
import type { HistoryEntry } from './types';

export const HISTORY_LIMIT = 25;

export interface HistoryState {
  history: HistoryEntry[];
  historyIndex: number;
  savedHistoryIndex: number | null;
}

/** A fresh history of one entry; `saved` says whether that entry is the saved state. */
export function startHistory(entry: HistoryEntry, saved: boolean): HistoryState {
  return { history: [entry], historyIndex: 0, savedHistoryIndex: saved ? 0 : null };
}

/**
 * Appends the state after a change: redo entries go, then the oldest entries
 * beyond the limit. The saved marker follows its entry, or becomes null when
 * that entry was dropped.
 */
export function pushHistoryEntry(state: HistoryState, entry: HistoryEntry): HistoryState {
  const kept = state.history.slice(0, state.historyIndex + 1);
  kept.push(entry);
  const dropped = Math.max(0, kept.length - HISTORY_LIMIT);
  const history = dropped > 0 ? kept.slice(dropped) : kept;
  let saved = state.savedHistoryIndex;
  if (saved !== null && (saved > state.historyIndex || saved < dropped)) saved = null;
  else if (saved !== null) saved -= dropped;
  return { history, historyIndex: history.length - 1, savedHistoryIndex: saved };
}

/** The index one step back (-1) or forward (+1), or null at that end. */
export function stepIndex(state: HistoryState, delta: -1 | 1): number | null {
  const next = state.historyIndex + delta;
  return next >= 0 && next < state.history.length ? next : null;
}

export function isAtSavedEntry(state: Pick<HistoryState, 'historyIndex' | 'savedHistoryIndex'>): boolean {
  return state.historyIndex === state.savedHistoryIndex;
}

function sameValue(a: unknown, b: unknown): boolean {
  if (Object.is(a, b)) return true;
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) {
    // An absent optional field and an explicit null draw the same mark.
    return a == null && b == null;
  }
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  if (Array.isArray(a) && Array.isArray(b)) {
    return a.length === b.length && a.every((item, i) => sameValue(item, b[i]));
  }
  const ra = a as Record<string, unknown>;
  const rb = b as Record<string, unknown>;
  const keys = new Set([...Object.keys(ra), ...Object.keys(rb)]);
  for (const key of keys) if (!sameValue(ra[key], rb[key])) return false;
  return true;
}

/** Whether two lists of marks draw the same thing (order included). */
export function sameAnnotations(a: AnnotationItem[], b: AnnotationItem[]): boolean {
  return a === b || sameValue(a, b);
}
