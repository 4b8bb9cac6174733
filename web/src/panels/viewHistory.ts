// The status bar's walk through visited pages ("Previous View" / "Next
// View"), as pure steps. The list belongs to the bar, not to a document: it
// starts again whenever another document becomes active.

export interface ViewHistory {
  entries: number[];
  cursor: number;
  /** The next page change is the one a step caused: not recorded. */
  skip: boolean;
}

export const FRESH_VIEW_HISTORY: ViewHistory = { entries: [1], cursor: 0, skip: false };

/** Called with every page the active document comes to show. */
export function recordShownPage(history: ViewHistory, page: number): ViewHistory {
  if (history.skip) return { ...history, skip: false };
  if (history.entries[history.cursor] === page) return history;
  const entries = [...history.entries.slice(0, history.cursor + 1), page];
  return { entries, cursor: entries.length - 1, skip: false };
}

export const canStepBack = (history: ViewHistory) => history.cursor > 0;
export const canStepForward = (history: ViewHistory) => history.cursor < history.entries.length - 1;

/**
 * One step back (-1) or forward (+1). `goTo` is the page to show, or null
 * when the step lands on the page already shown (after the store's
 * clamping): then no skip is left pending for a later page change.
 */
export function stepViewHistory(
  history: ViewHistory,
  delta: -1 | 1,
  shownPage: number,
  clamp: (page: number) => number,
): { history: ViewHistory; goTo: number | null } {
  const cursor = history.cursor + delta;
  if (cursor < 0 || cursor >= history.entries.length) return { history, goTo: null };
  const target = history.entries[cursor];
  const changes = clamp(target) !== shownPage;
  return { history: { ...history, cursor, skip: changes }, goTo: changes ? target : null };
}

/**
 * The page box's text read as a leading whole number ("12abc" is 12); null
 * when that is not a page of the document.
 */
export function parsePageBox(text: string, numPages: number): number | null {
  const match = /^\s*(\d+)/.exec(text);
  if (!match) return null;
  const page = Number(match[1]);
  return page >= 1 && page <= numPages ? page : null;
}
