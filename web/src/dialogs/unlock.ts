// Unlocking writes the file as saved on disk and then reloads the tab from the
// unlocked copy, so unsaved edits and marks would be lost with the history that
// could bring them back: the user is asked first.
import type { DialogRequest } from '../state/types';

export interface UnlockSource {
  fileName: string;
  isDirty: boolean;
  annotations: readonly unknown[];
}

/** The question to ask before unlocking, or null when the tab holds nothing unsaved. */
export function discardBeforeUnlock(tab: UnlockSource): Omit<DialogRequest, 'onConfirm'> | null {
  if (!tab.isDirty && tab.annotations.length === 0) return null;
  return {
    title: 'Discard Unsaved Changes?',
    message: `Unlocking works on the file as saved on disk. The unsaved changes and marks of "${tab.fileName}" will be lost.`,
    variant: 'warning',
    confirmLabel: 'Unlock Anyway',
  };
}
