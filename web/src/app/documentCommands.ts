// Opening, saving and closing documents: the commands of the root that do
// not belong to one panel. Built from their dependencies so the tests can
// hand in a fake back end and fake dialogs.
import type { BackendApi } from '../backend/api';
import type { FileVersion } from '../backend/files';
import type { PdfInfoResult } from '../backend/records';
import { dirtyTabs } from '../state/selectors';
import type { AppStore } from '../state/store';
import { showsFile } from '../state/tabs';
import { startsWith } from '../state/versions';
import type { DocumentTab } from '../state/types';
import { errorText, isUnwritableTarget } from '../shared/errorText';
import { fileNameOfPath, proposeFileName } from '../shared/fileNames';
import { createFileVersionCommands } from './fileVersions';
import { runCommand } from '../shared/runCommand';

export interface DocumentCommandDeps {
  store: AppStore;
  api: Pick<BackendApi, 'readPdfBytes' | 'getPdfInfo' | 'createBlankPdf' | 'saveWorkingPdf'>;
  pickPdfFiles(multiple: boolean): Promise<string[] | null>;
  pickSavePath(defaultPath: string, filterName: string, extensions: string[]): Promise<string | null>;
  /** The file a path names and its version on disk; null when unknown. */
  statFile(path: string): Promise<FileVersion | null>;
  isDesktopShell(): boolean;
  /** Outside the window: lets the user choose a file through the page's hidden file input. */
  choosePdfInBrowser(): void;
  destroyWindow(): Promise<void>;
  /**
   * Puts what the user is still typing (an open note editor, text typed in
   * place) into the active tab's marks, so a save started from the keyboard
   * writes it.
   */
  finishTyping?(): void;
}

export interface DocumentCommands {
  openFilePath(path: string): Promise<void>;
  /**
   * A tool has just written the PDF at `path`: a tab of that file shows the
   * new pages (or, holding unsaved work, is left as it is and the user told)
   * and is made active; otherwise the file opens in a new tab.
   */
  openWrittenFile(path: string): Promise<void>;
  /** A tool has just written these PDFs: tabs of them show the new pages, as for `openWrittenFile`. */
  filesWritten(paths: string[]): Promise<void>;
  openPdf(): Promise<void>;
  openPickedFile(file: File): Promise<void>;
  reloadActive(path: string): Promise<void>;
  newBlankPdf(): Promise<void>;
  saveDocument(): Promise<void>;
  saveAsDocument(): Promise<void>;
  saveTabInPlace(tabId: string): Promise<boolean>;
  requestCloseTab(tabId: string): void;
  requestCloseWindow(): void;
}

const PDF_FILTER: [string, string[]] = ['PDF', ['pdf']];

function sameBytes(a: Uint8Array, b: Uint8Array): boolean {
  return a === b || (a.length === b.length && startsWith(a, b));
}
export const UNWRITABLE_TOAST = 'File cannot be written here — please choose a Save As location.';

export function createDocumentCommands(deps: DocumentCommandDeps): DocumentCommands {
  const { store, api } = deps;
  const state = () => store.getState();
  const findTab = (tabId: string) => state().tabs.find((tab) => tab.id === tabId) ?? null;
  const pickPdfSavePath = (name: string) => deps.pickSavePath(name, ...PDF_FILTER);

  async function readDocument(path: string): Promise<[Uint8Array, PdfInfoResult | null]> {
    return Promise.all([api.readPdfBytes(path), api.getPdfInfo(path).catch(() => null)]);
  }

  const files = createFileVersionCommands({ store, statFile: deps.statFile, readDocument });

  /**
   * Burns the marks in, writes the file, and makes the tab stand for it:
   * clean, with a fresh history. Other tabs of that file then show it too.
   */
  async function saveTabTo(tab: DocumentTab, path: string): Promise<void> {
    const saved = await api.saveWorkingPdf(tab.pdfBytes, tab.annotations, path);
    if (path === tab.filePath && tab.annotations.length === 0 && sameBytes(saved, tab.pdfBytes)) {
      // The file now holds exactly the bytes the tab shows: the tab keeps
      // them, so nothing is opened or drawn again, and the file's
      // information is read behind it rather than before the tab is clean.
      const version = await deps.statFile(path);
      const shown = tab.metadata ? { ...tab.metadata, pageCount: tab.numPages } : null;
      state().reloadTabBytes(tab.id, path, tab.pdfBytes, shown, true, version);
      void api
        .getPdfInfo(path)
        .then((metadata) => state().setTabInformation(tab.id, metadata, tab.pdfBytes))
        .catch(() => undefined);
      await files.refreshTabsOfFiles([{ path, version }], tab.id);
      return;
    }
    const [metadata, version] = await Promise.all([
      api.getPdfInfo(path).catch(() => tab.metadata),
      deps.statFile(path),
    ]);
    // A copy elsewhere of exactly what the tab shows keeps the tab's array too.
    const kept = tab.annotations.length === 0 && sameBytes(saved, tab.pdfBytes) ? tab.pdfBytes : saved;
    state().reloadTabBytes(tab.id, path, kept, metadata, true, version);
    await files.refreshTabsOfFiles([{ path, version }], tab.id);
  }

  async function openFilePath(path: string): Promise<void> {
    await runCommand(store, {
      busy: 'Loading PDF...',
      failure: 'Failed to open PDF: ',
      run: async () => {
        // The information (size, version, protection) is read after the
        // bytes, and the document shows without waiting for it: the engine's
        // reading takes longer than the bytes, and the back end answers its
        // commands in the order asked.
        // The version is taken before the bytes are read: a change in
        // between makes a later save ask once too often, never once too few.
        const version = await deps.statFile(path);
        const open = state().tabs.find((tab) => showsFile(tab, path, version));
        if (open) {
          state().setActiveTab(open.id);
          return;
        }
        const reading = api.readPdfBytes(path);
        const information = api.getPdfInfo(path).catch(() => null);
        const bytes = await reading;
        const before = new Set(state().tabs.map((tab) => tab.id));
        state().openTab(path, fileNameOfPath(path) || 'Document.pdf', bytes, null, false, version);
        const opened = state().tabs.find((tab) => !before.has(tab.id));
        if (!opened) return;
        void information.then((metadata) => {
          if (metadata) state().setTabInformation(opened.id, metadata, bytes);
        });
      },
    });
  }

  async function openPdf(): Promise<void> {
    if (!deps.isDesktopShell()) {
      deps.choosePdfInBrowser();
      return;
    }
    let paths: string[] | null;
    try {
      paths = await deps.pickPdfFiles(true);
    } catch (error) {
      state().showToast('Failed to open PDF: ' + errorText(error), 'error');
      return;
    }
    // One after the other, in the order chosen; a failure does not stop the rest.
    for (const path of paths ?? []) await openFilePath(path);
  }

  async function openPickedFile(file: File): Promise<void> {
    try {
      const bytes = new Uint8Array(await file.arrayBuffer());
      state().openTab(file.name, file.name, bytes, null);
    } catch (error) {
      state().showToast('Failed to open PDF: ' + errorText(error), 'error');
    }
  }

  async function openWrittenFile(path: string): Promise<void> {
    const [open] = await files.refreshTabsOfFiles([{ path, version: await deps.statFile(path) }]);
    if (open) state().setActiveTab(open.id);
    else await openFilePath(path);
  }

  async function filesWritten(paths: string[]): Promise<void> {
    const written = await Promise.all(paths.map(async (path) => ({ path, version: await deps.statFile(path) })));
    await files.refreshTabsOfFiles(written);
  }

  async function reloadActive(path: string): Promise<void> {
    const tab = state().getActiveTab();
    if (!tab) return;
    const version = await deps.statFile(path);
    const [bytes, metadata] = await readDocument(path);
    state().reloadTabBytes(tab.id, path, bytes, metadata, true, version);
    await files.refreshTabsOfFiles([{ path, version }], tab.id);
  }

  async function newBlankPdf(): Promise<void> {
    let path: string | null;
    try {
      path = await pickPdfSavePath('untitled.pdf');
    } catch (error) {
      state().showToast('Error: ' + errorText(error), 'error');
      return;
    }
    if (!path) return;
    const chosen = path;
    await runCommand(store, {
      busy: 'Creating blank PDF...',
      success: 'Blank PDF created!',
      failure: 'Error: ',
      run: async () => {
        await api.createBlankPdf(chosen);
        await openFilePath(chosen);
      },
    });
  }

  /** Asks where to save a tab whose own file cannot be written; false when the user cancels. */
  async function saveElsewhere(tab: DocumentTab): Promise<string | null> {
    state().showToast(UNWRITABLE_TOAST, 'info');
    return pickPdfSavePath(proposeFileName(tab.fileName, '_edited.pdf'));
  }

  async function saveDocument(): Promise<void> {
    deps.finishTyping?.();
    const tab = state().getActiveTab();
    if (!tab) return;
    if (!tab.isDirty && tab.annotations.length === 0) {
      state().showToast('No new changes to save.', 'info');
      return;
    }
    let target = tab.filePath;
    if (tab.neverSaved) {
      // Nothing was ever written to its path: ask where, proposing that path.
      try {
        const picked = await pickPdfSavePath(tab.filePath);
        if (!picked) return;
        target = picked;
      } catch (error) {
        state().showToast('Failed to save: ' + errorText(error), 'error');
        return;
      }
    }
    state().setBusy('Saving changes to PDF...');
    try {
      if (!(await files.mayOverwrite(tab, target))) return;
      await saveTabTo(findTab(tab.id) ?? tab, target);
      state().showToast('Changes saved successfully!', 'success');
    } catch (error) {
      if (!isUnwritableTarget(error)) {
        state().showToast('Failed to save: ' + errorText(error), 'error');
        return;
      }
      state().setBusy(null);
      try {
        const path = await saveElsewhere(tab);
        if (!path) return;
        state().setBusy('Saving PDF copy...');
        await saveTabTo(findTab(tab.id) ?? tab, path);
        state().showToast('Saved to new file!', 'success');
      } catch (second) {
        state().showToast('Failed to save: ' + errorText(second), 'error');
      }
    } finally {
      state().setBusy(null);
    }
  }

  async function saveAsDocument(): Promise<void> {
    deps.finishTyping?.();
    const tab = state().getActiveTab();
    if (!tab) return;
    let path: string | null;
    try {
      path = await pickPdfSavePath(proposeFileName(tab.fileName, '_copy.pdf'));
    } catch (error) {
      state().showToast('Save As failed: ' + errorText(error), 'error');
      return;
    }
    if (!path) return;
    const chosen = path;
    if (!(await files.mayOverwrite(tab, chosen))) return;
    await runCommand(store, {
      busy: 'Saving PDF copy (Save As)...',
      success: 'Saved to new file!',
      failure: 'Save As failed: ',
      run: () => saveTabTo(findTab(tab.id) ?? tab, chosen),
    });
  }

  async function saveTabInPlace(tabId: string): Promise<boolean> {
    deps.finishTyping?.();
    const tab = findTab(tabId);
    if (!tab) return true;
    const failed = (error: unknown) => {
      state().showToast(`Failed to save ${tab.fileName}: ${errorText(error)}`, 'error');
      return false;
    };
    try {
      const target = tab.neverSaved ? await pickPdfSavePath(tab.filePath) : tab.filePath;
      if (!target || !(await files.mayOverwrite(tab, target))) return false;
      await saveTabTo(findTab(tabId) ?? tab, target);
      return true;
    } catch (error) {
      if (!isUnwritableTarget(error)) return failed(error);
    }
    try {
      const path = await saveElsewhere(tab);
      if (!path) return false;
      await saveTabTo(findTab(tabId) ?? tab, path);
      return true;
    } catch (error) {
      return failed(error);
    }
  }

  function requestCloseTab(tabId: string): void {
    const tab = findTab(tabId);
    if (!tab) return;
    if (!tab.isDirty) {
      state().closeTab(tabId);
      return;
    }
    state().openDialog({
      title: 'Save Changes Before Closing?',
      message: `Document "${tab.fileName}" has unsaved changes. Do you want to save them before closing this tab?`,
      variant: 'warning',
      confirmLabel: 'Save',
      secondaryLabel: "Don't Save",
      onConfirm: async () => {
        state().setBusy('Saving changes before closing...');
        try {
          if (await saveTabInPlace(tabId)) state().closeTab(tabId);
        } finally {
          state().setBusy(null);
        }
      },
      onSecondary: () => state().closeTab(tabId),
    });
  }

  async function closeWindow(): Promise<void> {
    try {
      await deps.destroyWindow();
    } catch (error) {
      state().showToast('Error: ' + errorText(error), 'error');
    }
  }

  function requestCloseWindow(): void {
    // A save under way would race a second save of the same tab; the user
    // can close again once it is done.
    if (state().busyMessage !== null) return;
    // A note still open in its editor is unsaved work too.
    deps.finishTyping?.();
    const dirty = dirtyTabs(state());
    if (dirty.length === 0) {
      void closeWindow();
      return;
    }
    state().openDialog({
      title: 'Save Changes Before Closing?',
      message: `There are ${dirty.length} document(s) with unsaved changes:`,
      details: dirty.map((tab) => tab.fileName),
      variant: 'warning',
      confirmLabel: 'Save All',
      secondaryLabel: "Don't Save",
      onConfirm: async () => {
        state().setBusy('Saving changes before closing...');
        try {
          for (const tab of dirtyTabs(state())) {
            // Tabs saved before a failure stay saved; the window stays open.
            if (!(await saveTabInPlace(tab.id))) return;
          }
          await closeWindow();
        } finally {
          state().setBusy(null);
        }
      },
      onSecondary: () => closeWindow(),
    });
  }

  return {
    openFilePath,
    openWrittenFile,
    filesWritten,
    openPdf,
    openPickedFile,
    reloadActive,
    newBlankPdf,
    saveDocument,
    saveAsDocument,
    saveTabInPlace,
    requestCloseTab,
    requestCloseWindow,
  };
}
