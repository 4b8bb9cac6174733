// Values derived from the store, for components to read through
// `useAppStore(selector)`. Each answers a value that stays the same object
// while its inputs do, so a component re-renders only on a real change.
import type { AppState } from './appState';
import type { DocumentTab } from './types';

export const selectActiveTab = (state: AppState): DocumentTab | null =>
  state.tabs.find((tab) => tab.id === state.activeTabId) ?? null;

export const selectSplitTab = (state: AppState): DocumentTab | null =>
  state.splitTabId === null ? null : (state.tabs.find((tab) => tab.id === state.splitTabId) ?? null);

export const selectHasActiveTab = (state: AppState): boolean => selectActiveTab(state) !== null;

export const selectCanUndo = (state: AppState): boolean => {
  const tab = selectActiveTab(state);
  return tab !== null && tab.historyIndex > 0;
};

export const selectCanRedo = (state: AppState): boolean => {
  const tab = selectActiveTab(state);
  return tab !== null && tab.historyIndex < tab.history.length - 1;
};

/** The tabs with unsaved changes, in tab order. */
export function dirtyTabs(state: Pick<AppState, 'tabs'>): DocumentTab[] {
  return state.tabs.filter((tab) => tab.isDirty);
}

export const selectIsBusy = (state: AppState): boolean => state.busyMessage !== null;

export const selectSelectedAnnotation = (state: AppState) => {
  const tab = selectActiveTab(state);
  if (!tab || state.selectedAnnotationId === null) return null;
  return tab.annotations.find((annotation) => annotation.id === state.selectedAnnotationId) ?? null;
};
