// Tabs and the files they stand for. One file has one tab however its path
// is written; a tab whose file a tool (or a save from another tab) has just
// replaced shows the new pages, unless it holds unsaved work, which is never
// thrown away unasked; and a save never replaces a file that changed on disk
// since the tab read or wrote it without asking first.
import { sameFileVersion, type FileVersion } from '../backend/files';
import type { PdfInfoResult } from '../backend/records';
import type { AppStore } from '../state/store';
import { showsFile } from '../state/tabs';
import type { DialogRequest, DocumentTab } from '../state/types';

export const CHANGED_ON_DISK_TITLE = 'File Changed on Disk';
export const NOT_RELOADED_TITLE = 'Tab Not Reloaded';

export interface FileVersionDeps {
  store: AppStore;
  statFile(path: string): Promise<FileVersion | null>;
  /** The file's bytes and, when it can be read, its document information. */
  readDocument(path: string): Promise<[Uint8Array, PdfInfoResult | null]>;
}

/** Whether the file at the tab's path is known to be no longer the one the tab last read or wrote. */
export function changedOnDisk(known: FileVersion | null, now: FileVersion | null): boolean {
  return known !== null && now !== null && !sameFileVersion(known, now);
}

/** Work the tab holds that its file does not: changes, marks, or a document never written. */
export function holdsUnsavedWork(tab: DocumentTab): boolean {
  return tab.isDirty || tab.neverSaved || tab.annotations.length > 0;
}

/**
 * Asks whether to save over a file that changed on disk; true to overwrite.
 * Anything but the confirm button (Cancel, Escape, a click beside the
 * dialog, another dialog taking its place) answers false.
 */
export function confirmOverwrite(store: AppStore, fileName: string): Promise<boolean> {
  return new Promise((resolve) => {
    let settled = false;
    let unsubscribe = () => {};
    const settle = (answer: boolean) => {
      if (settled) return;
      settled = true;
      unsubscribe();
      resolve(answer);
    };
    const request: DialogRequest = {
      title: CHANGED_ON_DISK_TITLE,
      message:
        `"${fileName}" was changed on disk after it was opened or last saved here. ` +
        'Saving now replaces that version with this document.',
      variant: 'warning',
      confirmLabel: 'Overwrite',
      onConfirm: () => settle(true),
    };
    unsubscribe = store.subscribe((state) => {
      // The dialog closes before its confirm action runs, in the same turn:
      // only a close that no confirm follows is a "no".
      if (state.dialog !== request) void Promise.resolve().then(() => settle(false));
    });
    store.getState().openDialog(request);
  });
}

/** A file just written, with its version as it now is (null when unknown). */
export interface WrittenFile {
  path: string;
  version: FileVersion | null;
}

export interface FileVersionCommands {
  /**
   * Before saving the tab over its own file: true when the file is as the tab
   * last knew it, or the user chose to overwrite it. A busy message is taken
   * away while the user is asked, and put back for the save.
   */
  mayOverwrite(tab: DocumentTab, target: string): Promise<boolean>;
  /**
   * These files have just been written: every open tab of one of them but
   * `exceptTabId` shows it now when it holds no unsaved work, and the user is
   * told about those that do. Answers, for each file, its first open tab or null.
   */
  refreshTabsOfFiles(written: WrittenFile[], exceptTabId?: string): Promise<Array<DocumentTab | null>>;
}

export function createFileVersionCommands(deps: FileVersionDeps): FileVersionCommands {
  const state = () => deps.store.getState();

  async function mayOverwrite(tab: DocumentTab, target: string): Promise<boolean> {
    if (tab.neverSaved || target !== tab.filePath || tab.fileVersion === null) return true;
    const now = await deps.statFile(target);
    if (!changedOnDisk(tab.fileVersion, now)) return true;
    // The busy overlay would sit behind the question; it comes back with the save.
    const busy = state().busyMessage;
    state().setBusy(null);
    const overwrite = await confirmOverwrite(deps.store, tab.fileName);
    if (overwrite) state().setBusy(busy);
    return overwrite;
  }

  function tellNotReloaded(tabs: DocumentTab[]): void {
    if (tabs.length === 0) return;
    const closing = 'Saving it will ask before it replaces the file.';
    state().openDialog(
      tabs.length === 1
        ? {
            title: NOT_RELOADED_TITLE,
            message: `"${tabs[0].fileName}" was changed on disk, but its tab has unsaved changes, so it still shows them. ${closing}`,
            variant: 'info',
            hideCancel: true,
          }
        : {
            title: NOT_RELOADED_TITLE,
            message: `These documents were changed on disk, but their tabs have unsaved changes, so they still show them. ${closing}`,
            details: tabs.map((tab) => tab.fileName),
            variant: 'info',
            hideCancel: true,
          },
    );
  }

  async function refreshTabsOfFiles(written: WrittenFile[], exceptTabId?: string): Promise<Array<DocumentTab | null>> {
    const kept: DocumentTab[] = [];
    const found: Array<string | null> = [];
    for (const { path, version } of written) {
      const ids = state()
        .tabs.filter((tab) => tab.id !== exceptTabId && showsFile(tab, path, version))
        .map((tab) => tab.id);
      found.push(ids[0] ?? null);
      for (const id of ids) {
        const tab = state().tabs.find((open) => open.id === id);
        if (!tab || sameFileVersion(tab.fileVersion, version) || kept.some((k) => k.id === id)) continue;
        if (holdsUnsavedWork(tab)) {
          kept.push(tab);
          continue;
        }
        const [bytes, metadata] = await deps.readDocument(path);
        state().reloadTabBytes(tab.id, tab.filePath, bytes, metadata, true, version);
      }
    }
    tellNotReloaded(kept);
    return found.map((id) => state().tabs.find((tab) => tab.id === id) ?? null);
  }

  return { mayOverwrite, refreshTabsOfFiles };
}
