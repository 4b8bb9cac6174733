import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { AnnotationItem } from '../../src/backend/records';
import { createPageOperations } from '../../src/app/pageOperations';
import { createAppStore, type AppStore } from '../../src/state/store';
import { doc, fakePdfApi, pagesOf } from '../support/fakePdfApi';
import { pdfInfo } from '../support/records';
import { NO_TURNS, resolveTurns } from '../../src/viewer/pageTurns';

let store: AppStore;
let api: ReturnType<typeof fakePdfApi>;
let pickPdfFiles: ReturnType<typeof vi.fn>;
let pageShape: ReturnType<typeof vi.fn>;
let ops: ReturnType<typeof createPageOperations>;

const state = () => store.getState();
const active = () => state().getActiveTab()!;
const marks = () => active().annotations.map((m) => [m.id, m.page]);
const toast = () => state().toast;

function mark(id: string, page: number, extra: Partial<AnnotationItem> = {}): AnnotationItem {
  return { id, page, kind: 'highlight', x: 0.1, y: 0.2, width: 0.3, height: 0.1, color: '#FFEB3B', ...extra };
}

/** Opens a document of `count` pages named 1..count, with one mark per page listed. */
function open(count: number, markedPages: number[] = [], name = 'a.pdf') {
  const pages = Array.from({ length: count }, (_, i) => i + 1);
  state().openTab(`/docs/${name}`, name, doc(...pages), pdfInfo(`/docs/${name}`, count));
  if (markedPages.length > 0) state().addAnnotations(markedPages.map((p) => mark(`m${p}`, p)));
}

/** Answers the confirm dialog the way its OK button does. */
async function confirm() {
  const dialog = state().dialog;
  expect(dialog).not.toBeNull();
  state().closeDialog();
  await dialog!.onConfirm!();
}

beforeEach(() => {
  let ids = 0;
  store = createAppStore({ storage: null, newId: () => `tab-${++ids}` });
  api = fakePdfApi({ '/in/two.pdf': [21, 22], '/in/three.pdf': [31, 32, 33] });
  pickPdfFiles = vi.fn();
  pageShape = vi.fn(async () => ({ width: 612, height: 792 }));
  ops = createPageOperations({ store, api, pickPdfFiles, pageShape });
});

describe('deleting a page', () => {
  it('does nothing on a one-page document, not even ask', () => {
    open(1);
    ops.deleteActivePage(null);
    expect(state().dialog).toBeNull();
  });

  it('asks, then drops page 2 of 4 with its marks and renumbers the marks after it; undo restores both', async () => {
    open(4, [1, 2, 3, 4]);
    state().setCurrentPage(2);
    const before = active().pdfBytes;
    ops.deleteActivePage(null);
    expect(state().dialog).toMatchObject({
      title: 'Delete Page 2?',
      message: 'Are you sure you want to delete page 2 from "a.pdf"? You can still undo this with Ctrl+Z before saving.',
      variant: 'danger',
      confirmLabel: 'Delete Page',
    });
    await confirm();
    expect(pagesOf(active().pdfBytes)).toEqual([1, 3, 4]);
    expect(marks()).toEqual([['m1', 1], ['m3', 2], ['m4', 3]]);
    expect(active()).toMatchObject({ numPages: 3, currentPage: 2, isDirty: true });
    expect(toast()).toEqual({ message: 'Page 2 deleted (press Ctrl+S to save, or Ctrl+Z to Undo)', type: 'info' });
    state().undo();
    expect(active().pdfBytes).toBe(before);
    expect(marks()).toEqual([['m1', 1], ['m2', 2], ['m3', 3], ['m4', 4]]);
  });

  it('makes the new last page current after deleting the last page', async () => {
    open(3);
    state().setCurrentPage(3);
    ops.deleteActivePage(null);
    await confirm();
    expect(active()).toMatchObject({ numPages: 2, currentPage: 2 });
  });

  it('on a given tab names the file and pushes to that tab while another is active', async () => {
    open(3, [3], 'left.pdf');
    const left = active().id;
    open(2, [], 'right.pdf');
    ops.deletePageOfTab(left, 1);
    expect(state().dialog!.message).toBe('Are you sure you want to delete page 1 from "left.pdf"?');
    await confirm();
    const leftTab = state().tabs.find((t) => t.id === left)!;
    expect(pagesOf(leftTab.pdfBytes)).toEqual([2, 3]);
    expect(leftTab.annotations.map((m) => m.page)).toEqual([2]);
    expect(active().fileName).toBe('right.pdf');
    expect(toast()!.message).toBe('Page 1 deleted from "left.pdf"');
  });

  it('reports a failure and keeps the version', async () => {
    open(2);
    api.deletePagesMem.mockRejectedValueOnce('PDF engine error: no page tree');
    ops.deleteActivePage(1);
    await confirm();
    expect(toast()).toEqual({ message: 'Delete failed: PDF engine error: no page tree', type: 'error' });
    expect(active().history).toHaveLength(1);
    expect(state().busyMessage).toBeNull();
  });
});

describe('inserting pages', () => {
  it('puts a blank page after page 3 of 5, makes it current and moves the later marks down', async () => {
    open(5, [3, 4, 5]);
    state().setCurrentPage(3);
    await ops.insertBlankPage(null);
    expect(pagesOf(active().pdfBytes)).toEqual([1, 2, 3, 0, 4, 5]);
    expect(marks()).toEqual([['m3', 3], ['m4', 5], ['m5', 6]]);
    expect(active().currentPage).toBe(4);
    expect(toast()).toEqual({ message: 'Blank page inserted after page 3 (press Ctrl+S to save)', type: 'info' });
  });

  it('inserts two files of 2 and 3 pages after page 2 of 4, each file after the previous one', async () => {
    open(4, [3, 4]);
    state().setCurrentPage(2);
    pickPdfFiles.mockResolvedValue(['/in/two.pdf', '/in/three.pdf']);
    await ops.insertFromFiles();
    expect(pickPdfFiles).toHaveBeenCalledWith(true);
    expect(api.insertPdfPagesMem.mock.calls.map((call) => call[2])).toEqual([2, 4]);
    expect(pagesOf(active().pdfBytes)).toEqual([1, 2, 21, 22, 31, 32, 33, 3, 4]);
    expect(marks()).toEqual([['m3', 8], ['m4', 9]]);
    expect(active()).toMatchObject({ numPages: 9, currentPage: 3 });
    expect(active().history).toHaveLength(3);
    expect(toast()).toEqual({ message: 'Inserted 5 page(s) from 2 PDF file(s) (press Ctrl+S to save)', type: 'success' });
  });

  it('keeps nothing when one of the files fails, and does nothing when none is chosen', async () => {
    open(2);
    pickPdfFiles.mockResolvedValueOnce(['/in/two.pdf', '/in/missing.pdf']);
    await ops.insertFromFiles();
    expect(toast()!.message).toMatch(/^Failed to insert PDF file: I\/O error: .*missing\.pdf/);
    expect(active().history).toHaveLength(1);
    pickPdfFiles.mockResolvedValueOnce(null);
    await ops.insertFromFiles();
    expect(api.insertPdfPagesMem).toHaveBeenCalledTimes(2);
  });
});

describe('reordering', () => {
  it('a page listed twice gives one page more, its marks on the first occurrence', async () => {
    open(3, [1, 2, 3]);
    await ops.reorderActivePages([2, 1, 2, 3], 3);
    expect(pagesOf(active().pdfBytes)).toEqual([2, 1, 2, 3]);
    expect(marks()).toEqual([['m1', 2], ['m2', 1], ['m3', 4]]);
    expect(active()).toMatchObject({ numPages: 4, currentPage: 3 });
    expect(toast()!.message).toBe('Page moved to position 3 (press Ctrl+S to save)');
  });

  it('a page left out goes with its marks; a failure keeps the version', async () => {
    open(3, [2]);
    await ops.reorderActivePages([3, 1], 1);
    expect(marks()).toEqual([]);
    api.reorderPagesMem.mockRejectedValueOnce('bad order');
    await ops.reorderActivePages([1], 1);
    expect(toast()!.message).toBe('Failed to reorder pages: bad order');
    expect(active().numPages).toBe(2);
  });
});

describe('rotating', () => {
  it('turns the marks of the rotated page with it and leaves the other pages alone', async () => {
    open(2, [1, 2]);
    state().setCurrentPage(2);
    await ops.rotateActivePage(null, 90);
    expect(api.rotatePagesMem).toHaveBeenCalledWith(expect.any(Uint8Array), [2], 90);
    const [first, second] = active().annotations;
    expect(first).toMatchObject({ x: 0.1, y: 0.2, width: 0.3, height: 0.1 });
    expect(second.x).toBeCloseTo(0.7);
    expect(second).toMatchObject({ y: 0.1, width: 0.1, height: 0.3 });
    expect(toast()).toEqual({ message: 'Page 2 rotated 90° (press Ctrl+S to save)', type: 'info' });
    // Only covering marks on the page: no need to read its size.
    expect(pageShape).not.toHaveBeenCalled();
    state().undo();
    expect(active().annotations[1]).toMatchObject({ x: 0.1, y: 0.2 });
  });

  it('reads the page size for upright marks on a quarter turn', async () => {
    open(1);
    state().addAnnotation(mark('t', 1, { kind: 'text', x: 0.5, y: 0.5, width: 0.2, height: 0.1 }));
    await ops.rotateActivePage(1, -90);
    expect(pageShape).toHaveBeenCalledWith(expect.any(Uint8Array), 1);
    const text = active().annotations[0];
    expect(text.width).toBeCloseTo((0.2 * 612) / 792);
    expect(text.height).toBeCloseTo((0.1 * 792) / 612);
  });

  it('tells the viewer whether the turned version begins with the one turned, however the answer came', async () => {
    const cases: [string, (held: Uint8Array<ArrayBuffer>) => Uint8Array<ArrayBuffer>, boolean][] = [
      // The bridge wrote the update after the held bytes, in their buffer.
      ['appended in place', (held) => {
        new Uint8Array(held.buffer, held.length, 2).set([7, 7]);
        return new Uint8Array(held.buffer, 0, held.length + 2);
      }, true],
      ['appended in a copy', (held) => new Uint8Array([...held, 7, 7]), true],
      ['written whole', (held) => new Uint8Array([...held].reverse()), false],
    ];
    for (const [what, answer, extendsHeld] of cases) {
      store = createAppStore({ storage: null });
      ops = createPageOperations({ store, api, pickPdfFiles, pageShape });
      const held = new Uint8Array(new ArrayBuffer(64), 0, 3).fill(1);
      state().openTab('/docs/a.pdf', 'a.pdf', held, pdfInfo('/docs/a.pdf', 3));
      api.rotatePagesMem.mockImplementationOnce(async (bytes: Uint8Array) => answer(bytes as Uint8Array<ArrayBuffer>));
      await ops.rotateActivePage(1, 90);
      const known = new WeakMap([[held, { turns: NO_TURNS, extendsBase: true }]]);
      expect(resolveTurns(active().pdfBytes, known, 3), what).toEqual({ turns: new Map([[1, 90]]), extendsBase: extendsHeld });
    }
  });

  it('on a given tab names the file; a failure pushes nothing', async () => {
    open(2, [], 'left.pdf');
    const left = active().id;
    open(1, [], 'right.pdf');
    await ops.rotatePageOfTab(left, 2, 180);
    expect(toast()!.message).toBe('Page 2 in "left.pdf" rotated 180°');
    expect(state().tabs.find((t) => t.id === left)!.currentPage).toBe(2);
    api.rotatePagesMem.mockRejectedValueOnce('locked');
    await ops.rotateActivePage(null, 90);
    expect(toast()).toEqual({ message: 'Rotate failed: locked', type: 'error' });
    expect(active().history).toHaveLength(1);
  });
});
