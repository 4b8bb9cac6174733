// Moving or copying one page from an open document into another. The back
// end appends the copied page to the target; the placement below puts it
// where the drop asked. The page's unsaved marks travel with it.
import type { BackendApi } from '../backend/api';
import type { AnnotationItem } from '../backend/records';
import { marksByPage, remapAfterDelete } from '../state/pageRemap';
import type { AppStore } from '../state/store';
import type { DocumentTab, PageDropOption, PageRemap } from '../state/types';
import { runCommand } from '../shared/runCommand';

/** Where the page appended as page `total` of the target ends up. */
export interface Placement {
  /** The page order to apply to the target after the copy; null when the page stays at the end. */
  order: number[] | null;
  /** The target's page count afterwards. */
  count: number;
  /** The copied page's number in the target, which becomes its current page. */
  page: number;
  /** Where the target's own marks go. */
  remap: PageRemap | null;
  replaced: boolean;
}

const clamp = (value: number, low: number, high: number) =>
  Math.min(high, Math.max(low, Number.isFinite(value) ? Math.trunc(value) : low));

const oneTo = (n: number) => Array.from({ length: n }, (_, i) => i + 1);

/** The placement of a copied page in a target that now has `total` pages, the copy last. */
export function placeCopiedPage(total: number, option: PageDropOption | null | undefined): Placement {
  if (option?.mode === 'replace' && total >= 2) {
    const own = total - 1;
    const r = clamp(option.page, 1, own);
    const order = oneTo(own).map((page) => (page === r ? total : page));
    return { order, count: own, page: r, remap: (page) => (page === r ? null : page), replaced: true };
  }
  if (option?.mode === 'insert') {
    const r = clamp(option.page, 1, total);
    if (r < total) {
      const order = [...oneTo(r - 1), total, ...oneTo(total - 1).slice(r - 1)];
      return { order, count: total, page: r, remap: (page) => (page >= r ? page + 1 : page), replaced: false };
    }
  }
  return { order: null, count: total, page: total, remap: null, replaced: false };
}

export interface PageTransferDeps {
  store: AppStore;
  api: Pick<BackendApi, 'copyPageBetweenPdfsMem' | 'reorderPagesMem' | 'deletePagesMem' | 'jpegPagesToPdfMem'>;
  /** Every page of a document as a JPEG data URL, drawn as displayed. */
  renderPagesAsJpegs(bytes: Uint8Array): Promise<string[]>;
  newId(): string;
}

export type TransferPage = (
  sourceTabId: string,
  page: number,
  targetTabId: string,
  option?: PageDropOption | null,
) => Promise<void>;

function busyText(page: number, target: DocumentTab, option: PageDropOption | null | undefined, copyOnly: boolean) {
  if (option?.mode === 'replace') {
    return `${copyOnly ? 'Copying & replacing' : 'Replacing'} page ${option.page} in ${target.fileName}...`;
  }
  return `${copyOnly ? 'Duplicating' : 'Moving'} page ${page} to ${target.fileName}...`;
}

export function createPageTransfer(deps: PageTransferDeps): TransferPage {
  const { store, api } = deps;
  const state = () => store.getState();
  const findTab = (id: string) => state().tabs.find((tab) => tab.id === id) ?? null;

  /**
   * Some files the page copy cannot take apart still load; reading their
   * first page twice shows whether the structure holds. Those that fail are
   * replaced by picture pages of themselves.
   */
  async function repaired(bytes: Uint8Array): Promise<Uint8Array> {
    try {
      await api.reorderPagesMem(await api.reorderPagesMem(bytes, [1]), [1]);
      return bytes;
    } catch {
      return api.jpegPagesToPdfMem(await deps.renderPagesAsJpegs(bytes));
    }
  }

  return async (sourceTabId, page, targetTabId, option) => {
    const source = findTab(sourceTabId);
    const target = findTab(targetTabId);
    if (!source || !target || source.id === target.id) return;
    const copyOnly = option?.copyOnly === true;
    const splitShown = state().splitTabId !== null;
    const movesOut = !copyOnly && source.numPages > 1;

    await runCommand(store, {
      busy: busyText(page, target, option, copyOnly),
      failure: 'Failed to transfer page between tabs: ',
      run: async () => {
        let sourceBytes = source.pdfBytes;
        let targetBytes = target.pdfBytes;
        let copied;
        try {
          copied = await api.copyPageBetweenPdfsMem(sourceBytes, page, targetBytes);
        } catch {
          state().setBusy(`Repairing non-standard PDF structure before moving page ${page}...`);
          sourceBytes = await repaired(sourceBytes);
          targetBytes = await repaired(targetBytes);
          copied = await api.copyPageBetweenPdfsMem(sourceBytes, page, targetBytes);
        }

        const placement = placeCopiedPage(copied.totalPages, option);
        const placed = placement.order ? await api.reorderPagesMem(copied.bytes, placement.order) : copied.bytes;
        // The copy keeps its rotation (and picture pages show the page as
        // displayed), so the marks' fractions hold on the new page.
        const carried: AnnotationItem[] = source.annotations
          .filter((mark) => mark.page === page)
          .map((mark) => ({ ...mark, id: deps.newId(), page: placement.page }));
        state().pushWorkingPdfForTab(
          target.id,
          placed,
          placement.count,
          placement.page,
          placement.remap ? marksByPage(placement.remap) : null,
          carried,
        );

        if (movesOut) {
          const remaining = await api.deletePagesMem(sourceBytes, [page]);
          const count = source.numPages - 1;
          state().pushWorkingPdfForTab(source.id, remaining, count, Math.min(page, count), marksByPage(remapAfterDelete(page)));
        }
        if (!splitShown) state().setActiveTab(target.id);
        return placement;
      },
      success: (placement) => {
        const name = `"${target.fileName}"`;
        if (placement.replaced) {
          return copyOnly
            ? `Page ${page} duplicated & replaced Page ${placement.page} in ${name} (source kept)`
            : `Page ${page} replaced Page ${placement.page} in ${name} (Ctrl+Z to Undo, Ctrl+S to save)`;
        }
        return movesOut
          ? `Page ${page} moved to position ${placement.page} in ${name} (press Ctrl+S to save)`
          : `Page ${page} duplicated to position ${placement.page} in ${name} (source kept)`;
      },
    });
  };
}
