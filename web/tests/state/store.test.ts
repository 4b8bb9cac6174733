import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { AnnotationItem } from '../../src/backend/records';
import { HISTORY_LIMIT } from '../../src/state/history';
import { marksByPage, remapAfterDelete, remapAfterInsert, remapForOrder } from '../../src/state/pageRemap';
import { FAVORITE_TOOLS_STORAGE_KEY, SAVED_SIGNATURES_STORAGE_KEY } from '../../src/state/settings';
import { createAppStore, HISTORY_EFFECTS, TOAST_DURATION_MS, type AppStore } from '../../src/state/store';
import { THEME_STORAGE_KEY } from '../../src/state/theme';
import { pdfInfo } from '../support/records';

function memoryStorage(initial: Record<string, string> = {}) {
  const values = new Map(Object.entries(initial));
  return {
    values,
    getItem: (key: string) => values.get(key) ?? null,
    setItem: (key: string, value: string) => void values.set(key, value),
  };
}

const info = (pageCount: number, fileName = 'doc.pdf') => pdfInfo(`/docs/${fileName}`, pageCount);

function mark(id: string, page = 1, kind: AnnotationItem['kind'] = 'highlight'): AnnotationItem {
  return { id, page, kind, x: 0.1, y: 0.1, width: 0.2, height: 0.05, color: '#FFEB3B' };
}

let store: AppStore;
let ids = 0;
function newStore(storage = memoryStorage()) {
  ids = 0;
  return createAppStore({ storage, newId: () => `tab-${++ids}` });
}
const state = () => store.getState();
const active = () => state().getActiveTab()!;
const bytes = (n: number) => new Uint8Array([n]);

function openDoc(path = '/docs/a.pdf', pages = 3, isDirty = false) {
  state().openTab(path, path.split('/').pop()!, bytes(0), info(pages), isDirty);
  return active();
}

beforeEach(() => {
  store = newStore();
});

describe('opening and closing tabs', () => {
  it('opens a tab with one history entry at page 1 and zoom 1.15', () => {
    const tab = openDoc('/docs/a.pdf', 7);
    expect(tab).toMatchObject({ numPages: 7, currentPage: 1, zoom: 1.15, isDirty: false, revision: 1, historyIndex: 0 });
    expect(tab.history).toHaveLength(1);
    expect(state().activeTabId).toBe(tab.id);
  });

  it('takes one page when there is no document information', () => {
    state().openTab('three.pdf', 'three.pdf', bytes(1), null);
    expect(active().numPages).toBe(1);
  });

  it('only activates a clean document whose path is open, keeping its unsaved work', () => {
    const first = openDoc('/docs/a.pdf');
    state().addAnnotation(mark('m1'));
    openDoc('/docs/b.pdf');
    state().openTab('/docs/a.pdf', 'a.pdf', bytes(9), info(1));
    expect(state().tabs).toHaveLength(2);
    expect(active().id).toBe(first.id);
    expect(active().annotations).toHaveLength(1);
    expect(active().pdfBytes).toEqual(bytes(0));
    expect(active().isDirty).toBe(true);
  });

  it('knows a file by its resolved path however the path is written', () => {
    const same = { path: '/docs/same.pdf', version: '1' };
    state().openTab('/docs/same.pdf', 'same.pdf', bytes(1), info(2), false, same);
    const first = active();
    openDoc('/docs/b.pdf');
    state().openTab('/docs/sub/../same.pdf', 'same.pdf', bytes(2), info(2), false, same);
    expect(state().tabs).toHaveLength(2);
    expect(active().id).toBe(first.id);
    // Another file of the same name elsewhere is another document.
    state().openTab('/other/same.pdf', 'same.pdf', bytes(3), info(2), false, { path: '/other/same.pdf', version: '1' });
    expect(state().tabs).toHaveLength(3);
    // Reloading takes the version read or written with the bytes.
    const reloaded = { path: '/docs/same.pdf', version: '2' };
    state().reloadTabBytes(first.id, '/docs/same.pdf', bytes(4), info(2), true, reloaded);
    expect(state().tabs[0].fileVersion).toEqual(reloaded);
  });

  it('gives an unsaved document (an OCR result) a tab of its own every time', () => {
    openDoc('/docs/a_ocr.pdf', 2, true);
    openDoc('/docs/a_ocr.pdf', 2, true);
    expect(state().tabs.map((t) => t.isDirty)).toEqual([true, true]);
  });

  it.each([
    ['the active tab activates the last tab', 'tab-2', 'tab-4', null, 'tab-4', null],
    ['an inactive tab keeps the active one', 'tab-1', 'tab-4', null, 'tab-4', null],
    ['the split pane tab clears the split', 'tab-2', 'tab-4', 'tab-2', 'tab-4', null],
    ['the active tab whose successor is in the split pane clears the split', 'tab-4', 'tab-4', 'tab-3', 'tab-3', null],
    ['the active tab keeps an unrelated split tab', 'tab-4', 'tab-4', 'tab-1', 'tab-3', 'tab-1'],
  ])('closing %s', (_label, closed, activeBefore, splitBefore, activeAfter, splitAfter) => {
    for (const name of ['a', 'b', 'c', 'd']) openDoc(`/docs/${name}.pdf`);
    store.setState({ activeTabId: activeBefore, splitTabId: splitBefore });
    state().closeTab(closed);
    expect(state().tabs.map((t) => t.id)).not.toContain(closed);
    expect(state().activeTabId).toBe(activeAfter);
    expect(state().splitTabId).toBe(splitAfter);
  });

  it('closing the last tab leaves none active; closing an unknown id changes nothing', () => {
    const tab = openDoc();
    const before = state().tabs;
    state().closeTab('no-such-tab');
    expect(state().tabs).toBe(before);
    state().closeTab(tab.id);
    expect(state().activeTabId).toBeNull();
    expect(state().getActiveTab()).toBeNull();
  });

  it('activating the split pane tab swaps the two documents', () => {
    openDoc('/docs/a.pdf');
    openDoc('/docs/b.pdf');
    state().setSplitTabId('tab-1');
    state().setActiveTab('tab-1');
    expect([state().activeTabId, state().splitTabId]).toEqual(['tab-1', 'tab-2']);
  });
});

describe('page, zoom and actions without a tab', () => {
  it.each([
    [0.1, 0.35],
    [3.456, 3],
    [1.234, 1.23],
    [2.9 + 0.15, 3],
    [0.4 - 0.15, 0.35],
  ])('setZoom(%s) gives %s', (zoom, expected) => {
    openDoc();
    state().setZoom(zoom);
    expect(active().zoom).toBe(expected);
  });

  it.each([
    [0, 1],
    [-4, 1],
    [2, 2],
    [99, 3],
  ])('setCurrentPage(%s) on a 3-page document gives %s', (page, expected) => {
    openDoc('/docs/a.pdf', 3);
    state().setCurrentPage(page);
    expect(active().currentPage).toBe(expected);
  });

  it('changes nothing when no tab is active', () => {
    const before = state();
    state().setZoom(2);
    state().setCurrentPage(2);
    state().addAnnotation(mark('m'));
    state().undo();
    state().pushWorkingPdf(bytes(1), 1);
    expect(state().tabs).toBe(before.tabs);
    expect(state().selectedAnnotationId).toBeNull();
    expect([state().canUndo(), state().canRedo()]).toEqual([false, false]);
  });
});

describe('undo history', () => {
  it('the 25th change of a fresh tab drops the opening entry', () => {
    openDoc();
    for (let i = 1; i <= HISTORY_LIMIT; i++) state().addAnnotation(mark(`m${i}`));
    expect(active().history).toHaveLength(25);
    expect(active().historyIndex).toBe(24);
    expect(active().history[0].annotations).toHaveLength(1);
  });

  it('undoing to the opened state clears the unsaved mark; redoing sets it again', () => {
    openDoc();
    state().addAnnotation(mark('m1'));
    expect(active().isDirty).toBe(true);
    state().undo();
    expect(active()).toMatchObject({ isDirty: false, historyIndex: 0, annotations: [] });
    expect(state().canUndo()).toBe(false);
    state().redo();
    expect(active()).toMatchObject({ isDirty: true, historyIndex: 1 });
    expect(state().canRedo()).toBe(false);
  });

  it('stays unsaved at the first entry once the opened state was trimmed away', () => {
    openDoc();
    for (let i = 1; i <= 26; i++) state().addAnnotation(mark(`m${i}`));
    for (let i = 0; i < 25; i++) state().undo();
    expect(active().historyIndex).toBe(0);
    expect(active().annotations).toHaveLength(2);
    expect(active().isDirty).toBe(true);
  });

  it('stays unsaved at the first entry of a document opened unsaved', () => {
    openDoc('/docs/ocr.pdf', 1, true);
    state().addAnnotation(mark('m1'));
    state().undo();
    expect(active().historyIndex).toBe(0);
    expect(active().isDirty).toBe(true);
  });

  it('is clean again after undoing back to the state just saved', () => {
    openDoc();
    state().addAnnotation(mark('m1'));
    state().reloadTabBytes(active().id, '/docs/a.pdf', bytes(5), info(3));
    expect(active()).toMatchObject({ isDirty: false, annotations: [], historyIndex: 0 });
    state().addAnnotation(mark('m2'));
    state().undo();
    expect(active().isDirty).toBe(false);
  });

  it('keeps the revision when only marks change and raises it when the bytes change', () => {
    openDoc();
    state().addAnnotation(mark('m1'));
    const revision = active().revision;
    state().undo();
    expect(active().revision).toBe(revision);
    state().pushWorkingPdf(bytes(7), 2, null, marksByPage(remapAfterDelete(3)));
    expect(active().revision).toBe(revision + 1);
    state().undo();
    expect(active().revision).toBe(revision + 2);
    expect(active().pdfBytes).toEqual(bytes(0));
    expect(active().numPages).toBe(3);
  });

  it('a change after an undo discards the redo entries', () => {
    openDoc();
    state().addAnnotation(mark('m1'));
    state().addAnnotation(mark('m2'));
    state().undo();
    state().addAnnotation(mark('m3'));
    expect(active().annotations.map((a) => a.id)).toEqual(['m1', 'm3']);
    expect(state().canRedo()).toBe(false);
    expect(active().history).toHaveLength(3);
  });

  it('entries that differ only in marks share one byte array', () => {
    openDoc();
    state().addAnnotation(mark('m1'));
    state().addAnnotation(mark('m2'));
    const [a, b, c] = active().history;
    expect(b.pdfBytes).toBe(a.pdfBytes);
    expect(c.pdfBytes).toBe(a.pdfBytes);
  });

  it('one gesture is one step, and a gesture that changed nothing records nothing', () => {
    openDoc();
    state().addAnnotation(mark('m1'));
    const steps = active().history.length;
    for (const x of [0.2, 0.3, 0.4]) state().updateAnnotationLive('m1', { x });
    expect(active().history).toHaveLength(steps);
    expect(active().annotations[0].x).toBe(0.4);
    state().commitAnnotations();
    expect(active().history).toHaveLength(steps + 1);
    state().undo();
    expect(active().annotations[0].x).toBe(0.1);
    state().redo();

    state().updateAnnotationLive('m1', { x: 0.9 });
    state().updateAnnotationLive('m1', { x: 0.4 });
    state().commitAnnotations();
    state().commitAnnotations();
    expect(active().history).toHaveLength(steps + 1);
    expect(active().isDirty).toBe(true);
  });

  it('a gesture on a saved tab that ends where it started leaves the tab clean', () => {
    openDoc();
    state().addAnnotations([mark('m1'), mark('m2', 2)]);
    state().reloadTabBytes(active().id, '/docs/a.pdf', bytes(0), info(3), false);
    state().updateAnnotationLive('m1', { y: 0.5 });
    expect(active().isDirty).toBe(true);
    state().updateAnnotationLive('m1', { y: 0.1 });
    state().commitAnnotations();
    expect(active()).toMatchObject({ isDirty: false, historyIndex: 0 });
  });

  it('a mark added and taken away again during a gesture leaves history and the saved state as they were', () => {
    openDoc();
    state().addAnnotation(mark('m1'));
    state().reloadTabBytes(active().id, '/docs/a.pdf', bytes(0), info(3), false);
    const before = active();
    state().addAnnotationLive(mark('edit'));
    state().updateAnnotationLive('edit', { text: 'typed' });
    expect(active()).toMatchObject({ isDirty: true, history: before.history });
    state().removeAnnotationLive('edit');
    state().commitAnnotations();
    expect(active()).toMatchObject({ isDirty: false, historyIndex: 0, annotations: before.annotations });
    expect(active().history).toHaveLength(1);
  });

  it('records no step for a change that changes nothing', () => {
    openDoc();
    state().addAnnotation(mark('m1'));
    const before = active();
    state().updateAnnotation('m1', { x: 0.1 });
    state().updateAnnotation('missing', { x: 0.5 });
    state().removeAnnotation('missing');
    state().clearPageAnnotations(3);
    state().addAnnotations([]);
    expect(active()).toBe(before);
  });

  it.each(Object.entries(HISTORY_EFFECTS))('%s %s', (action, effect) => {
    openDoc('/docs/a.pdf', 3);
    state().addAnnotation(mark('m1'));
    state().addAnnotation(mark('m2', 2));
    state().undo();
    const tab = active();
    const run: Record<string, () => void> = {
      openTab: () => state().openTab('/docs/new.pdf', 'new.pdf', bytes(3), info(2)),
      reloadTabBytes: () => state().reloadTabBytes(tab.id, '/docs/a.pdf', bytes(4), info(3)),
      addAnnotation: () => state().addAnnotation(mark('m3')),
      addAnnotations: () => state().addAnnotations([mark('m3'), mark('m4')]),
      updateAnnotation: () => state().updateAnnotation('m1', { color: '#000000' }),
      removeAnnotation: () => state().removeAnnotation('m1'),
      clearPageAnnotations: () => state().clearPageAnnotations(1),
      pushWorkingPdf: () => state().pushWorkingPdf(bytes(5), 3),
      pushWorkingPdfForTab: () => state().pushWorkingPdfForTab(tab.id, bytes(5), 3),
      commitAnnotations: () => {
        state().commitAnnotations();
        expect(active().history).toHaveLength(tab.history.length);
        state().updateAnnotationLive('m1', { x: 0.5 });
        state().commitAnnotations();
      },
      updateAnnotationLive: () => state().updateAnnotationLive('m1', { x: 0.5 }),
      addAnnotationLive: () => state().addAnnotationLive(mark('m3')),
      removeAnnotationLive: () => state().removeAnnotationLive('m1'),
      undo: () => state().undo(),
      redo: () => state().redo(),
    };
    run[action]();
    const after = active();
    if (effect === 'starts a history') {
      expect(after.history).toHaveLength(1);
      expect(after.isDirty).toBe(false);
    } else if (effect.startsWith('records a step')) {
      expect(after.history).toHaveLength(tab.historyIndex + 2);
      expect(after.historyIndex).toBe(tab.historyIndex + 1);
      expect(after.isDirty).toBe(true);
    } else if (effect === 'records nothing') {
      expect(after.history).toBe(tab.history);
      expect(after.historyIndex).toBe(tab.historyIndex);
    } else {
      expect(after.history).toBe(tab.history);
      expect(Math.abs(after.historyIndex - tab.historyIndex)).toBe(1);
    }
  });
});

describe('page counts belong to the bytes', () => {
  /** A tab opened before its information arrived: one page, as far as anyone knows yet. */
  function openUncounted() {
    const opened = bytes(7);
    state().openTab('/docs/four.pdf', 'four.pdf', opened, null);
    return { tab: active(), opened };
  }

  it.each([
    ['the viewer counts them', (id: string, opened: Uint8Array) => state().setNumPages(id, 4, opened)],
    ['the information arrives', (id: string, opened: Uint8Array) => state().setTabInformation(id, info(4), opened)],
  ])('a mark, then undo, keeps all pages when %s before the mark', (_, count) => {
    const { tab, opened } = openUncounted();
    count(tab.id, opened);
    state().addAnnotation(mark('m1'));
    state().undo();
    expect(active()).toMatchObject({ numPages: 4, historyIndex: 0, isDirty: false });
    state().redo();
    expect(active().numPages).toBe(4);
  });

  it('a count arriving after later steps corrects every snapshot of those bytes, and only those', () => {
    const { tab, opened } = openUncounted();
    state().addAnnotation(mark('m1'));
    state().setCurrentPage(1);
    // A page edit made while the count was still unknown.
    state().pushWorkingPdf(bytes(8), 2, 2);
    state().setTabInformation(tab.id, info(4), opened);
    expect(active().history.map((entry) => entry.numPages)).toEqual([4, 4, 2]);
    expect(active().numPages).toBe(2);
    state().undo();
    expect(active().numPages).toBe(4);
    state().undo();
    expect(active()).toMatchObject({ numPages: 4, historyIndex: 0 });
  });

  it('the viewer\'s count of the bytes stands over the information read from the file', () => {
    const { tab, opened } = openUncounted();
    state().setNumPages(tab.id, 4, opened);
    state().setTabInformation(tab.id, info(5), opened);
    state().addAnnotation(mark('m1'));
    state().undo();
    expect(active()).toMatchObject({ numPages: 4, metadata: info(5) });
  });

  it('a count of bytes the tab no longer shows leaves the tab\'s own count alone', () => {
    const { tab, opened } = openUncounted();
    state().setNumPages(tab.id, 4, opened);
    state().pushWorkingPdf(bytes(9), 3);
    // A late answer of the viewer for the bytes it was showing before the edit.
    state().setNumPages(tab.id, 6, opened);
    expect(active().numPages).toBe(3);
    state().undo();
    expect(active().numPages).toBe(6);
  });
});

describe('page edits', () => {
  it('carries marks to their new pages and drops those of a removed page', () => {
    openDoc('/docs/a.pdf', 4);
    state().addAnnotations([mark('p1', 1), mark('p2', 2), mark('p4', 4)]);
    state().setCurrentPage(4);
    state().pushWorkingPdf(bytes(1), 3, null, marksByPage(remapAfterDelete(2)));
    expect(active().annotations.map((a) => [a.id, a.page])).toEqual([
      ['p1', 1],
      ['p4', 3],
    ]);
    expect(active().currentPage).toBe(3);
    expect(active().isDirty).toBe(true);
  });

  it('changes the tab it names, active or not', () => {
    openDoc('/docs/a.pdf');
    openDoc('/docs/b.pdf');
    state().pushWorkingPdfForTab('tab-1', bytes(8), 5, 9);
    const [a, b] = state().tabs;
    expect(a).toMatchObject({ numPages: 5, currentPage: 5, isDirty: true, revision: 2 });
    expect(b.isDirty).toBe(false);
  });

  it('passes whole marks through the remap and adds the marks brought along, in one step', () => {
    openDoc('/docs/a.pdf', 2);
    state().addAnnotations([mark('keep', 1), mark('gone', 2)]);
    const turned = (m: AnnotationItem) => (m.page === 2 ? null : { ...m, x: 0.7 });
    state().pushWorkingPdfForTab(active().id, bytes(3), 3, 3, turned, [mark('new', 3)]);
    expect(active().annotations.map((a) => [a.id, a.page, a.x])).toEqual([
      ['keep', 1, 0.7],
      ['new', 3, 0.1],
    ]);
    state().undo();
    expect(active().annotations.map((a) => a.id)).toEqual(['keep', 'gone']);
  });

  it.each([
    ['delete 2', remapAfterDelete(2), [1, null, 2, 3]],
    ['insert 2 after 2', remapAfterInsert(2, 2), [1, 2, 5, 6]],
    ['blank after 4', remapAfterInsert(4), [1, 2, 3, 4]],
    ['order 3,1,1', remapForOrder([3, 1, 1]), [2, null, 1, null]],
  ])('remap %s', (_label, remap, expected) => {
    expect([1, 2, 3, 4].map(remap)).toEqual(expected);
  });
});

describe('tools, marks and selection', () => {
  it.each([
    ['ink', '#EF4444', 'home'],
    ['select', '#123456', 'home'],
    ['hand', '#123456', 'home'],
    ['rect', '#FF6B1A', 'home'],
    ['text', '#111827', 'format'],
    ['image', '#123456', 'format'],
    ['signature', '#123456', 'format'],
  ] as const)('choosing %s gives colour %s and ribbon %s', (tool, color, ribbon) => {
    state().setToolColor('#123456');
    state().setActiveTool(tool);
    expect([state().activeTool, state().toolColor, state().activeRibbonTab]).toEqual([tool, color, ribbon]);
  });

  it.each([
    ['text', 'n1', 'format'],
    ['note', 'n1', 'format'],
    ['highlight', null, 'home'],
    ['ink', null, 'home'],
  ] as const)('adding a %s mark selects %s with ribbon %s', (kind, selected, ribbon) => {
    openDoc();
    state().addAnnotation(mark('n1', 1, kind));
    expect([state().selectedAnnotationId, state().activeRibbonTab]).toEqual([selected, ribbon]);
  });

  it('removing the selected mark keeps the selection; selecting shows the Format tab', () => {
    openDoc();
    state().addAnnotation(mark('n1'));
    state().setSelectedAnnotationId('n1');
    expect(state().activeRibbonTab).toBe('format');
    state().setRibbonTab('home');
    state().setSelectedAnnotationId(null);
    expect(state().activeRibbonTab).toBe('home');
    state().setSelectedAnnotationId('n1');
    state().removeAnnotation('n1');
    expect(state().selectedAnnotationId).toBe('n1');
    expect(active().annotations).toEqual([]);
  });
});

describe('settings kept between runs', () => {
  it.each([
    [{}, true],
    [{ [THEME_STORAGE_KEY]: 'light' }, false],
    [{ [THEME_STORAGE_KEY]: 'Light' }, true],
  ])('theme from %j: dark %s', (stored, dark) => {
    expect(newStore(memoryStorage(stored)).getState().darkMode).toBe(dark);
  });

  it('writes the theme when it is toggled, and only then', () => {
    const storage = memoryStorage();
    const s = newStore(storage);
    s.getState().setZoom(2);
    expect(storage.values.size).toBe(0);
    s.getState().toggleDarkMode();
    expect(storage.values.get(THEME_STORAGE_KEY)).toBe('light');
    s.getState().toggleDarkMode();
    expect(storage.values.get(THEME_STORAGE_KEY)).toBe('dark');
  });

  const sig = { id: 's1', label: 'Me', dataUrl: 'data:image/png;base64,AAA' };
  it.each([
    ['not JSON', '{oops', []],
    ['not a list', '{"id":"s1"}', []],
    ['empty', '', []],
    ['a list', JSON.stringify([sig]), [sig]],
  ])('saved signatures stored as %s', (_label, text, expected) => {
    const s = newStore(memoryStorage({ [SAVED_SIGNATURES_STORAGE_KEY]: text }));
    expect(s.getState().savedSignatures).toEqual(expected);
    expect(s.getState().activeSignatureData).toBe(expected[0]?.dataUrl ?? null);
  });

  it('stores a new signature with the list and uses it', () => {
    const storage = memoryStorage();
    const s = newStore(storage);
    s.getState().addSavedSignature(sig);
    expect(JSON.parse(storage.values.get(SAVED_SIGNATURES_STORAGE_KEY)!)).toEqual([sig]);
    expect(s.getState().activeSignatureData).toBe(sig.dataUrl);
  });

  it.each([
    ['an object', '{"ocr":true}', [], ['ocr']],
    ['a number', '7', [], ['ocr']],
    ['not JSON', 'ocr,', [], ['ocr']],
    ['a list with an unknown id', '["future","ocr","ocr"]', ['future', 'ocr', 'ocr'], ['future']],
    ['a list without it', '["compress"]', ['compress'], ['compress', 'ocr']],
  ])('favourite tools stored as %s: pinning "ocr" toggles it and writes JSON', (_label, text, read, written) => {
    const storage = memoryStorage({ [FAVORITE_TOOLS_STORAGE_KEY]: text });
    const s = newStore(storage);
    expect(s.getState().favoriteTools).toEqual(read);
    s.getState().toggleFavoriteTool('ocr');
    expect(JSON.parse(storage.values.get(FAVORITE_TOOLS_STORAGE_KEY)!)).toEqual(written);
  });

  it('keeps working when the storage fails', () => {
    const broken = {
      getItem: (): string | null => {
        throw new Error('SecurityError');
      },
      setItem: () => {
        throw new Error('QuotaExceededError');
      },
    };
    const s = createAppStore({ storage: broken });
    expect(s.getState().darkMode).toBe(true);
    expect(() => s.getState().toggleDarkMode()).not.toThrow();
    expect(s.getState().darkMode).toBe(false);
    s.getState().toggleFavoriteTool('ocr');
    expect(s.getState().favoriteTools).toEqual(['ocr']);
  });
});

describe('toasts', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('a later toast with another text stays its full time', () => {
    state().showToast('first');
    vi.advanceTimersByTime(2000);
    state().showToast('second', 'success');
    vi.advanceTimersByTime(TOAST_DURATION_MS - 2000);
    expect(state().toast).toEqual({ message: 'second', type: 'success' });
    vi.advanceTimersByTime(2000);
    expect(state().toast).toBeNull();
  });

  it('a later toast with the same text is cleared by the first timer', () => {
    state().showToast('same');
    vi.advanceTimersByTime(2000);
    state().showToast('same', 'error');
    vi.advanceTimersByTime(TOAST_DURATION_MS - 2000);
    expect(state().toast).toBeNull();
  });
});
