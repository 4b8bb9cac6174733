import { beforeEach, describe, expect, it } from 'vitest';
import type { AnnotationItem } from '../../src/backend/records';
import { createPageTransfer, placeCopiedPage } from '../../src/app/pageTransfer';
import { createAppStore, type AppStore } from '../../src/state/store';
import type { PageDropOption } from '../../src/state/types';
import { doc, fakePdfApi, fakeRenderPagesAsJpegs, pagesOf } from '../support/fakePdfApi';
import { pdfInfo } from '../support/records';

describe('placing the copied page', () => {
  // The target had 3 pages; the copy is appended as page 4.
  it.each<[string, PageDropOption | null, number[] | null, number, number, Array<number | null>]>([
    ['no option: at the end', null, null, 4, 4, [1, 2, 3]],
    ['insert at 999999: at the end', { mode: 'insert', page: 999999, copyOnly: true }, null, 4, 4, [1, 2, 3]],
    ['insert at 1', { mode: 'insert', page: 1 }, [4, 1, 2, 3], 4, 1, [2, 3, 4]],
    ['insert at 3', { mode: 'insert', page: 3 }, [1, 2, 4, 3], 4, 3, [1, 2, 4]],
    ['insert at 0 is at 1', { mode: 'insert', page: 0 }, [4, 1, 2, 3], 4, 1, [2, 3, 4]],
    ['replace page 2', { mode: 'replace', page: 2 }, [1, 4, 3], 3, 2, [1, null, 3]],
    ['replace beyond the end replaces the last', { mode: 'replace', page: 9 }, [1, 2, 4], 3, 3, [1, 2, null]],
  ])('%s', (_label, option, order, count, page, marksOf123) => {
    const placement = placeCopiedPage(4, option);
    expect(placement.order).toEqual(order);
    expect(placement.count).toBe(count);
    expect(placement.page).toBe(page);
    expect([1, 2, 3].map((p) => (placement.remap ? placement.remap(p) : p))).toEqual(marksOf123);
  });
});

let store: AppStore;
let api: ReturnType<typeof fakePdfApi>;
let transfer: ReturnType<typeof createPageTransfer>;
const state = () => store.getState();
const tab = (name: string) => state().tabs.find((t) => t.fileName === name)!;
const toast = () => state().toast;

function mark(id: string, page: number): AnnotationItem {
  return { id, page, kind: 'highlight', x: 0.1, y: 0.2, width: 0.3, height: 0.1, color: '#FF0000' };
}

/** Opens a document whose pages are named by `pages`, with the marks given. */
function open(name: string, pages: number[], marks: AnnotationItem[] = []) {
  state().openTab(`/docs/${name}`, name, doc(...pages), pdfInfo(`/docs/${name}`, pages.length));
  if (marks.length > 0) state().addAnnotations(marks);
  return tab(name).id;
}

beforeEach(() => {
  let ids = 0;
  store = createAppStore({ storage: null, newId: () => `tab-${++ids}` });
  api = fakePdfApi();
  let marks = 0;
  transfer = createPageTransfer({ store, api, renderPagesAsJpegs: fakeRenderPagesAsJpegs, newId: () => `copy-${++marks}` });
});

describe('moving and copying pages between documents', () => {
  it('moves a page with its marks into the target and out of the source', async () => {
    const source = open('source.pdf', [1, 2, 3], [mark('s1', 1), mark('s2', 2), mark('s3', 3)]);
    const target = open('target.pdf', [7, 8, 9], [mark('t2', 2)]);
    state().setActiveTab(source);
    await transfer(source, 2, target, { mode: 'insert', page: 2 });

    expect(pagesOf(tab('target.pdf').pdfBytes)).toEqual([7, 2, 8, 9]);
    expect(tab('target.pdf').annotations.map((m) => [m.id, m.page])).toEqual([['t2', 3], ['copy-1', 2]]);
    expect(tab('target.pdf').annotations[1]).toMatchObject({ x: 0.1, y: 0.2, width: 0.3, height: 0.1 });
    expect(tab('target.pdf').currentPage).toBe(2);

    expect(pagesOf(tab('source.pdf').pdfBytes)).toEqual([1, 3]);
    expect(tab('source.pdf').annotations.map((m) => [m.id, m.page])).toEqual([['s1', 1], ['s3', 2]]);
    expect(tab('source.pdf').currentPage).toBe(2);

    expect(state().activeTabId).toBe(target);
    expect(toast()).toEqual({ message: 'Page 2 moved to position 2 in "target.pdf" (press Ctrl+S to save)', type: 'success' });
    expect(state().busyMessage).toBeNull();
  });

  it('with copyOnly leaves the source as it was, and a shown split keeps the active tab', async () => {
    const source = open('source.pdf', [1, 2]);
    const target = open('target.pdf', [7, 8, 9]);
    state().setActiveTab(source);
    state().setSplitTabId(target);
    const before = tab('source.pdf');
    await transfer(source, 2, target, { mode: 'replace', page: 2, copyOnly: true });
    expect(tab('source.pdf')).toBe(before);
    expect(before.isDirty).toBe(false);
    expect(pagesOf(tab('target.pdf').pdfBytes)).toEqual([7, 2, 9]);
    expect(state().activeTabId).toBe(source);
    expect(toast()!.message).toBe('Page 2 duplicated & replaced Page 2 in "target.pdf" (source kept)');
  });

  it('copies the only page of a one-page source and says the source is kept', async () => {
    const source = open('one.pdf', [5], [mark('only', 1)]);
    const target = open('target.pdf', [7]);
    await transfer(source, 1, target);
    expect(pagesOf(tab('target.pdf').pdfBytes)).toEqual([7, 5]);
    expect(tab('one.pdf').annotations.map((m) => m.id)).toEqual(['only']);
    expect(tab('one.pdf').history).toHaveLength(2);
    expect(toast()!.message).toBe('Page 1 duplicated to position 2 in "target.pdf" (source kept)');
  });

  it('turns a target that fails the structure test into picture pages before the copy', async () => {
    const source = open('source.pdf', [1, 2]);
    const target = open('target.pdf', [7, 8]);
    api.broken.add(7);
    const busy: string[] = [];
    const stop = store.subscribe((s) => s.busyMessage && s.busyMessage !== busy.at(-1) && busy.push(s.busyMessage));
    await transfer(source, 1, target, { mode: 'insert', page: 999999 });
    stop();
    expect(busy).toEqual(['Moving page 1 to target.pdf...', 'Repairing non-standard PDF structure before moving page 1...']);
    expect(api.jpegPagesToPdfMem).toHaveBeenCalledTimes(1);
    expect(pagesOf(tab('target.pdf').pdfBytes)).toEqual([107, 108, 1]);
    expect(pagesOf(tab('source.pdf').pdfBytes)).toEqual([2]);
  });

  it('leaves both tabs as they were when the copy fails again after the repair', async () => {
    const source = open('source.pdf', [1, 2]);
    const target = open('target.pdf', [7]);
    api.copyPageBetweenPdfsMem.mockRejectedValue('PDF engine error: unreadable');
    const [sourceBefore, targetBefore] = [tab('source.pdf'), tab('target.pdf')];
    await transfer(source, 1, target);
    expect(tab('source.pdf')).toBe(sourceBefore);
    expect(tab('target.pdf')).toBe(targetBefore);
    expect(toast()).toEqual({ message: 'Failed to transfer page between tabs: PDF engine error: unreadable', type: 'error' });
  });

  it('keeps the target updated when only the deletion in the source fails', async () => {
    const source = open('source.pdf', [1, 2]);
    const target = open('target.pdf', [7]);
    api.deletePagesMem.mockRejectedValueOnce('PDF engine error: locked');
    await transfer(source, 1, target);
    expect(pagesOf(tab('target.pdf').pdfBytes)).toEqual([7, 1]);
    expect(pagesOf(tab('source.pdf').pdfBytes)).toEqual([1, 2]);
    expect(toast()!.message).toBe('Failed to transfer page between tabs: PDF engine error: locked');
  });

  it('does nothing for the same tab or a tab that is gone', async () => {
    const source = open('source.pdf', [1, 2]);
    await transfer(source, 1, source);
    await transfer(source, 1, 'gone');
    expect(api.copyPageBetweenPdfsMem).not.toHaveBeenCalled();
    expect(toast()).toBeNull();
  });
});
