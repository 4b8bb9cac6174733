// Page edits of open documents: rotate, delete, insert blank pages or the
// pages of other PDF files, and reorder. Each works on the tab's bytes in
// memory and becomes one undoable version of that tab, with its marks
// carried to where their pages went; nothing touches the file until a save.
import type { BackendApi } from '../backend/api';
import { marksByPage, remapAfterDelete, remapAfterInsert, remapForOrder } from '../state/pageRemap';
import type { AppStore } from '../state/store';
import type { DocumentTab, MarkRemap } from '../state/types';
import { extendsInPlace } from '../state/versions';
import { errorText } from '../shared/errorText';
import { isUprightMark, quarterTurnOf, turnMark, type PageShape } from './markTurning';
import { runCommand } from '../shared/runCommand';
import { noteTurn } from '../viewer/pageTurns';

export interface PageOperationDeps {
  store: AppStore;
  api: Pick<
    BackendApi,
    'rotatePagesMem' | 'deletePagesMem' | 'insertBlankPageMem' | 'insertPdfPagesMem' | 'reorderPagesMem'
  >;
  pickPdfFiles(multiple: boolean): Promise<string[] | null>;
  /** A page's displayed size in points. */
  pageShape(bytes: Uint8Array, page: number): Promise<PageShape>;
}

export interface PageOperations {
  /** Rotates a page (the current one when none is given) of the active tab. */
  rotateActivePage(page: number | null, degrees: number): Promise<void>;
  rotatePageOfTab(tabId: string, page: number, degrees: number): Promise<void>;
  /** Asks, then deletes a page (the current one when none is given) of the active tab. */
  deleteActivePage(page: number | null): void;
  deletePageOfTab(tabId: string, page: number): void;
  /** Inserts a blank page after the given page, or after the current one. */
  insertBlankPage(afterPage: number | null): Promise<void>;
  insertFromFiles(): Promise<void>;
  reorderActivePages(order: number[], newCurrentPage: number): Promise<void>;
  reorderPagesOfTab(tabId: string, order: number[], newCurrentPage: number): Promise<void>;
}

const quoted = (tab: DocumentTab) => `"${tab.fileName}"`;

export function createPageOperations(deps: PageOperationDeps): PageOperations {
  const { store, api } = deps;
  const state = () => store.getState();
  const findTab = (id: string) => state().tabs.find((tab) => tab.id === id) ?? null;
  const tabBytes = (id: string) => findTab(id)?.pdfBytes ?? null;

  /** What a turn of `page` does to the tab's marks: those on the page turn with it. */
  async function turningRemap(tab: DocumentTab, page: number, degrees: number): Promise<MarkRemap | null> {
    const turn = quarterTurnOf(degrees);
    const onPage = tab.annotations.filter((mark) => mark.page === page);
    if (turn === 0 || onPage.length === 0) return null;
    const needsShape = (turn === 90 || turn === 270) && onPage.some(isUprightMark);
    const shape = needsShape ? await deps.pageShape(tab.pdfBytes, page) : null;
    return (mark) => (mark.page === page ? turnMark(mark, turn, shape) : mark);
  }

  async function rotate(tab: DocumentTab, page: number, degrees: number, success: string): Promise<void> {
    await runCommand(store, {
      busy: 'Rotating page (unsaved)...',
      failure: 'Rotate failed: ',
      success,
      successType: 'info',
      run: async () => {
        const remap = await turningRemap(tab, page, degrees);
        const bytes = await api.rotatePagesMem(tab.pdfBytes, [page], degrees);
        const held = tabBytes(tab.id);
        state().pushWorkingPdfForTab(tab.id, bytes, tab.numPages, page, remap);
        const kept = tabBytes(tab.id);
        // The viewer draws the version it shows with the page turned instead
        // of reading the new bytes again. The store keeps the answer itself
        // unless it is the bytes held before with more written after them;
        // an answer the bridge already wrote after them it keeps as it came.
        const extendsHeld = kept !== bytes || (kept !== null && extendsInPlace(tab.pdfBytes, kept));
        if (kept && kept !== held) noteTurn(kept, tab.pdfBytes, [page], degrees, extendsHeld && held === tab.pdfBytes);
      },
    });
  }

  async function remove(tab: DocumentTab, page: number, success: string): Promise<void> {
    await runCommand(store, {
      busy: 'Deleting page (unsaved)...',
      failure: 'Delete failed: ',
      success,
      successType: 'info',
      run: async () => {
        const bytes = await api.deletePagesMem(tab.pdfBytes, [page]);
        const count = tab.numPages - 1;
        state().pushWorkingPdfForTab(tab.id, bytes, count, Math.min(page, count), marksByPage(remapAfterDelete(page)));
      },
    });
  }

  async function reorder(tab: DocumentTab, order: number[], newCurrentPage: number, success: string): Promise<void> {
    await runCommand(store, {
      busy: 'Reordering pages...',
      failure: 'Failed to reorder pages: ',
      success,
      successType: 'info',
      run: async () => {
        const bytes = await api.reorderPagesMem(tab.pdfBytes, order);
        state().pushWorkingPdfForTab(tab.id, bytes, order.length, newCurrentPage, marksByPage(remapForOrder(order)));
      },
    });
  }

  return {
    async rotateActivePage(page, degrees) {
      const tab = state().getActiveTab();
      if (!tab) return;
      const target = page ?? tab.currentPage;
      await rotate(tab, target, degrees, `Page ${target} rotated ${degrees}° (press Ctrl+S to save)`);
    },

    async rotatePageOfTab(tabId, page, degrees) {
      const tab = findTab(tabId);
      if (!tab) return;
      await rotate(tab, page, degrees, `Page ${page} in ${quoted(tab)} rotated ${degrees}°`);
    },

    deleteActivePage(page) {
      const tab = state().getActiveTab();
      if (!tab || tab.numPages < 2) return;
      const target = page ?? tab.currentPage;
      state().openDialog({
        title: `Delete Page ${target}?`,
        message: `Are you sure you want to delete page ${target} from ${quoted(tab)}? You can still undo this with Ctrl+Z before saving.`,
        variant: 'danger',
        confirmLabel: 'Delete Page',
        onConfirm: async () => {
          // The document may have changed while the question was open.
          const now = state().getActiveTab();
          if (!now || now.numPages < 2) return;
          await remove(now, target, `Page ${target} deleted (press Ctrl+S to save, or Ctrl+Z to Undo)`);
        },
      });
    },

    deletePageOfTab(tabId, page) {
      const tab = findTab(tabId);
      if (!tab || tab.numPages < 2) return;
      state().openDialog({
        title: `Delete Page ${page}?`,
        message: `Are you sure you want to delete page ${page} from ${quoted(tab)}?`,
        variant: 'danger',
        confirmLabel: 'Delete Page',
        onConfirm: async () => {
          const now = findTab(tabId);
          if (!now || now.numPages < 2) return;
          await remove(now, page, `Page ${page} deleted from ${quoted(now)}`);
        },
      });
    },

    async insertBlankPage(afterPage) {
      const tab = state().getActiveTab();
      if (!tab) return;
      const after = afterPage ?? tab.currentPage;
      await runCommand(store, {
        busy: 'Inserting blank page...',
        failure: 'Insert failed: ',
        success: `Blank page inserted after page ${after} (press Ctrl+S to save)`,
        successType: 'info',
        run: async () => {
          const bytes = await api.insertBlankPageMem(tab.pdfBytes, after);
          state().pushWorkingPdfForTab(tab.id, bytes, tab.numPages + 1, after + 1, marksByPage(remapAfterInsert(after)));
        },
      });
    },

    async insertFromFiles() {
      const tab = state().getActiveTab();
      if (!tab) return;
      let paths: string[] | null;
      try {
        paths = await deps.pickPdfFiles(true);
      } catch (error) {
        state().showToast('Failed to insert PDF file: ' + errorText(error), 'error');
        return;
      }
      if (!paths || paths.length === 0) return;
      const chosen = paths;
      const at = tab.currentPage;
      await runCommand(store, {
        busy: 'Inserting pages from PDF file...',
        failure: 'Failed to insert PDF file: ',
        success: (inserted: number) =>
          `Inserted ${inserted} page(s) from ${chosen.length} PDF file(s) (press Ctrl+S to save)`,
        run: async () => {
          // Each file's pages follow the previous file's; nothing is kept unless every file went in.
          let bytes = tab.pdfBytes;
          let count = tab.numPages;
          let after = at;
          for (const path of chosen) {
            const answer = await api.insertPdfPagesMem(bytes, path, after);
            after += answer.totalPages - count;
            bytes = answer.bytes;
            count = answer.totalPages;
          }
          const inserted = count - tab.numPages;
          state().pushWorkingPdfForTab(tab.id, bytes, count, at + 1, marksByPage(remapAfterInsert(at, inserted)));
          return inserted;
        },
      });
    },

    async reorderActivePages(order, newCurrentPage) {
      const tab = state().getActiveTab();
      if (!tab) return;
      await reorder(tab, order, newCurrentPage, `Page moved to position ${newCurrentPage} (press Ctrl+S to save)`);
    },

    async reorderPagesOfTab(tabId, order, newCurrentPage) {
      const tab = findTab(tabId);
      if (!tab) return;
      await reorder(
        tab,
        order,
        newCurrentPage,
        `Page moved to position ${newCurrentPage} in ${quoted(tab)} (press Ctrl+S to save)`,
      );
    },
  };
}
