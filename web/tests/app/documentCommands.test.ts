import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { AnnotationItem } from '../../src/backend/records';
import { createDocumentCommands, UNWRITABLE_TOAST, type DocumentCommandDeps } from '../../src/app/documentCommands';
import { proposeFileName } from '../../src/shared/fileNames';
import { CHANGED_ON_DISK_TITLE, NOT_RELOADED_TITLE } from '../../src/app/fileVersions';
import { createAppStore, type AppStore } from '../../src/state/store';
import { selectCanUndo } from '../../src/state/selectors';
import { pdfInfo } from '../support/records';

const mark = (id: string): AnnotationItem => ({ id, page: 1, kind: 'highlight', x: 0, y: 0, width: 0.1, height: 0.1, color: '#FFEB3B' });

/**
 * A back end of files in memory; a path in `failWrite` rejects writes with
 * its text. `aliases` are other paths of a file (a link, a path through
 * ".."); each byte array put into `files` is a new version of its file.
 */
function fakeWorld() {
  const files = new Map<string, Uint8Array>();
  const aliases = new Map<string, string>();
  const versionIds = new Map<Uint8Array, number>();
  const real = (path: string) => aliases.get(path) ?? path;
  const versionOf = (contents: Uint8Array) => {
    if (!versionIds.has(contents)) versionIds.set(contents, versionIds.size + 1);
    return String(versionIds.get(contents));
  };
  const failWrite = new Map<string, string>();
  const failRead = new Set<string>();
  const busyLog: Array<string | null> = [];
  const savePicks: Array<string | null> = [];
  const saveRequests: string[] = [];
  let store!: AppStore;
  const deps: DocumentCommandDeps = {
    get store() {
      return store;
    },
    api: {
      readPdfBytes: vi.fn(async (path: string) => {
        if (failRead.has(path) || !files.has(real(path))) throw 'No such file or directory (os error 2)';
        return files.get(real(path))!;
      }),
      getPdfInfo: vi.fn(async (path: string) => {
        if (!files.has(real(path))) throw 'I/O error: No such file or directory (os error 2)';
        return pdfInfo(path, 3, 2048);
      }),
      createBlankPdf: vi.fn(async (path: string) => {
        files.set(path, new Uint8Array([0]));
        return path;
      }),
      saveWorkingPdf: vi.fn(async (bytes: Uint8Array, annotations: AnnotationItem[], path: string) => {
        const failure = failWrite.get(path);
        if (failure) throw failure;
        const saved = new Uint8Array([...bytes, annotations.length]);
        files.set(real(path), saved);
        return saved;
      }),
    },
    pickPdfFiles: vi.fn(async () => null),
    pickSavePath: vi.fn(async (defaultPath: string) => {
      saveRequests.push(defaultPath);
      return savePicks.length > 0 ? savePicks.shift()! : null;
    }),
    statFile: vi.fn(async (path: string) => {
      const contents = files.get(real(path));
      return contents ? { path: real(path), version: versionOf(contents) } : null;
    }),
    isDesktopShell: () => true,
    choosePdfInBrowser: vi.fn(),
    destroyWindow: vi.fn(async () => {}),
  };
  store = createAppStore({ storage: null });
  store.subscribe((state, previous) => {
    if (state.busyMessage !== previous.busyMessage) busyLog.push(state.busyMessage);
  });
  const commands = createDocumentCommands(deps);
  return { files, aliases, failWrite, failRead, busyLog, savePicks, saveRequests, deps, store, commands };
}

let world: ReturnType<typeof fakeWorld>;
const state = () => world.store.getState();
const names = () => state().tabs.map((tab) => tab.fileName);

async function openFiles(...paths: string[]) {
  for (const path of paths) world.files.set(path, new Uint8Array([1, 2, 3]));
  for (const path of paths) await world.commands.openFilePath(path);
}

beforeEach(() => {
  world = fakeWorld();
});

describe('proposed save names', () => {
  it.each([
    ['Report.PDF', '_copy.pdf', 'Report_copy.pdf'],
    ['report.pdf', '_edited.pdf', 'report_edited.pdf'],
    ['notes', '_copy.pdf', 'notes'],
    ['scan.pdf.pdf', '_copy.pdf', 'scan.pdf_copy.pdf'],
    ['report.pdfx', '_copy.pdf', 'report.pdfx'],
  ])('%s with %s gives %s', (name, suffix, expected) => {
    expect(proposeFileName(name, suffix)).toBe(expected);
  });
});

describe('opening', () => {
  it('opens each chosen file in order; one that fails shows one toast and the rest still open', async () => {
    world.files.set('/d/one.pdf', new Uint8Array([1]));
    world.files.set('/d/three.pdf', new Uint8Array([3]));
    vi.mocked(world.deps.pickPdfFiles).mockResolvedValueOnce(['/d/one.pdf', '/d/two.pdf', '/d/three.pdf']);
    const toasts: string[] = [];
    world.store.subscribe((s, p) => s.toast !== p.toast && s.toast && toasts.push(s.toast.message));
    await world.commands.openPdf();
    expect(names()).toEqual(['one.pdf', 'three.pdf']);
    expect(toasts).toEqual(['Failed to open PDF: No such file or directory (os error 2)']);
    expect(world.deps.pickPdfFiles).toHaveBeenCalledWith(true);
    expect(state().busyMessage).toBeNull();
    expect(world.busyLog).toEqual(['Loading PDF...', null, 'Loading PDF...', null, 'Loading PDF...', null]);
  });

  it('names the tab from the path when the document information cannot be read', async () => {
    world.files.set('C:\\docs\\odd.pdf', new Uint8Array([1]));
    vi.mocked(world.deps.api.getPdfInfo).mockRejectedValueOnce('PDF engine error: broken');
    await world.commands.openFilePath('C:\\docs\\odd.pdf');
    expect(state().getActiveTab()).toMatchObject({ fileName: 'odd.pdf', metadata: null, numPages: 1 });
  });

  it('shows the document before its information is read, then takes the information in without touching the viewer\'s page count', async () => {
    const late: Array<() => void> = [];
    vi.mocked(world.deps.api.getPdfInfo).mockImplementation((path) => new Promise((resolve) => late.push(() => resolve(pdfInfo(path, 3, 2048)))));
    await openFiles('/d/a.pdf', '/d/b.pdf');
    expect(state().tabs.map((tab) => [tab.fileName, tab.metadata, tab.numPages])).toEqual([['a.pdf', null, 1], ['b.pdf', null, 1]]);
    expect(state().busyMessage).toBeNull();
    const [a, b] = state().tabs.map((tab) => tab.id);
    state().setNumPages(b, 5);
    for (const answer of late) answer();
    await vi.waitFor(() => expect(state().tabs.every((tab) => tab.metadata !== null)).toBe(true));
    expect(state().tabs.map((tab) => [tab.id, tab.numPages, tab.metadata!.fileSize])).toEqual([[a, 3, 2048], [b, 5, 2048]]);
    expect(selectCanUndo(state())).toBe(false);
  });

  it('opening a path that is open only activates its tab', async () => {
    await openFiles('/d/a.pdf', '/d/b.pdf');
    await world.commands.openFilePath('/d/a.pdf');
    expect(names()).toEqual(['a.pdf', 'b.pdf']);
    expect(state().getActiveTab()!.fileName).toBe('a.pdf');
  });

  it('outside the window opens the page file input instead of a dialog', async () => {
    world.deps.isDesktopShell = () => false;
    await world.commands.openPdf();
    expect(world.deps.choosePdfInBrowser).toHaveBeenCalledOnce();
    expect(world.deps.pickPdfFiles).not.toHaveBeenCalled();
  });

  it('creates a blank document where the user chose and opens it', async () => {
    world.savePicks.push('/d/new.pdf');
    await world.commands.newBlankPdf();
    expect(world.saveRequests).toEqual(['untitled.pdf']);
    expect(names()).toEqual(['new.pdf']);
    expect(state().toast).toEqual({ message: 'Blank PDF created!', type: 'success' });
    await world.commands.newBlankPdf();
    expect(names()).toEqual(['new.pdf']);
  });
});

describe('saving', () => {
  it('a clean tab without marks is not written', async () => {
    await openFiles('/d/three.pdf');
    await world.commands.saveDocument();
    expect(world.deps.api.saveWorkingPdf).not.toHaveBeenCalled();
    expect(state().toast).toEqual({ message: 'No new changes to save.', type: 'info' });
    expect(world.busyLog).toEqual(['Loading PDF...', null]);
  });

  it('a clean tab that still carries marks is saved', async () => {
    await openFiles('/d/three.pdf');
    state().addAnnotation(mark('m1'));
    const tab = state().getActiveTab()!;
    state().reloadTabBytes(tab.id, tab.filePath, tab.pdfBytes, tab.metadata, false);
    await world.commands.saveDocument();
    expect(world.deps.api.saveWorkingPdf).toHaveBeenCalledOnce();
  });

  it('what is still being typed becomes a mark before the save looks for changes, for Save, Save As and a save before closing', async () => {
    await openFiles('/d/three.pdf');
    world.deps.finishTyping = () => {
      if (state().getActiveTab()!.annotations.length === 0) state().addAnnotation(mark('typed'));
    };
    await world.commands.saveDocument();
    expect(world.deps.api.saveWorkingPdf).toHaveBeenLastCalledWith(new Uint8Array([1, 2, 3]), [mark('typed')], '/d/three.pdf');
    world.savePicks.push('/d/copy.pdf');
    await world.commands.saveAsDocument();
    expect(world.deps.api.saveWorkingPdf).toHaveBeenLastCalledWith(new Uint8Array([1, 2, 3, 1]), [mark('typed')], '/d/copy.pdf');
    expect(await world.commands.saveTabInPlace(state().activeTabId!)).toBe(true);
    expect(world.deps.api.saveWorkingPdf).toHaveBeenLastCalledWith(new Uint8Array([1, 2, 3, 1, 1]), [mark('typed')], '/d/copy.pdf');
  });

  it('burns the marks in, and the tab becomes the saved file with no marks and a fresh history', async () => {
    await openFiles('/d/three.pdf');
    state().addAnnotation(mark('m1'));
    await world.commands.saveDocument();
    expect(world.deps.api.saveWorkingPdf).toHaveBeenCalledWith(new Uint8Array([1, 2, 3]), [mark('m1')], '/d/three.pdf');
    expect(state().getActiveTab()).toMatchObject({
      pdfBytes: new Uint8Array([1, 2, 3, 1]),
      annotations: [],
      isDirty: false,
      historyIndex: 0,
      revision: 2,
    });
    expect(state().toast).toEqual({ message: 'Changes saved successfully!', type: 'success' });
    expect(world.busyLog.slice(-2)).toEqual(['Saving changes to PDF...', null]);
  });

  it('a save that wrote the bytes the tab shows keeps them: clean at once, nothing to open again, the information read behind', async () => {
    await openFiles('/d/three.pdf');
    const turned = new Uint8Array([1, 2, 3, 9]);
    state().pushWorkingPdf(turned, 2);
    const before = state().getActiveTab()!;
    // The back end writes the bytes it was sent and answers a copy of them.
    vi.mocked(world.deps.api.saveWorkingPdf).mockImplementationOnce(async (bytes, _marks, path) => {
      world.files.set(path, bytes.slice());
      return bytes.slice();
    });
    let answerInformation!: () => void;
    vi.mocked(world.deps.api.getPdfInfo).mockImplementationOnce(
      (path) => new Promise((resolve) => (answerInformation = () => resolve(pdfInfo(path, 2, 4)))),
    );
    await world.commands.saveDocument();
    const saved = state().getActiveTab()!;
    expect(saved.pdfBytes).toBe(before.pdfBytes);
    expect(Array.from(saved.pdfBytes)).toEqual(Array.from(turned));
    expect(saved).toMatchObject({ revision: before.revision, isDirty: false, numPages: 2, historyIndex: 0 });
    expect(saved.history).toHaveLength(1);
    expect(saved.metadata?.pageCount).toBe(2);
    expect(state().toast).toEqual({ message: 'Changes saved successfully!', type: 'success' });
    answerInformation();
    await vi.waitFor(() => expect(state().getActiveTab()!.metadata?.fileSize).toBe(4));
    expect(state().getActiveTab()!.revision).toBe(before.revision);
  });

  it.each([
    ['Permission denied (os error 13)', true],
    ['I/O error: Operation not permitted (os error 1)', true],
    ['Read-only file system (os error 30)', true],
    ['The file is being used by another process', true],
    ['Broken pipe (os error 32)', false],
    ['No such file or directory (os error 2)', false],
    ['Permission denied (os error 13) while renaming', false],
    ['Bad file (os error 11)', false],
  ])('a save failing with "%s" asks for another place: %s', async (failure, asks) => {
    await openFiles('/locked/report.pdf');
    state().addAnnotation(mark('m1'));
    world.failWrite.set('/locked/report.pdf', failure);
    world.savePicks.push('/elsewhere/report_edited.pdf');
    await world.commands.saveDocument();
    if (asks) {
      expect(world.saveRequests).toEqual(['report_edited.pdf']);
      expect(state().getActiveTab()).toMatchObject({
        fileName: 'report_edited.pdf',
        filePath: '/elsewhere/report_edited.pdf',
        isDirty: false,
      });
      expect(state().toast).toEqual({ message: 'Saved to new file!', type: 'success' });
      expect(world.busyLog.slice(-4)).toEqual(['Saving changes to PDF...', null, 'Saving PDF copy...', null]);
    } else {
      expect(world.saveRequests).toEqual([]);
      expect(state().toast).toEqual({ message: 'Failed to save: ' + failure, type: 'error' });
      expect(state().getActiveTab()!.isDirty).toBe(true);
    }
    expect(state().busyMessage).toBeNull();
  });

  it('tells why it asks, and cancelling the dialog keeps the tab unsaved', async () => {
    await openFiles('/locked/report.pdf');
    state().addAnnotation(mark('m1'));
    world.failWrite.set('/locked/report.pdf', 'Permission denied (os error 13)');
    await world.commands.saveDocument();
    expect(state().toast).toEqual({ message: UNWRITABLE_TOAST, type: 'info' });
    expect(state().getActiveTab()).toMatchObject({ filePath: '/locked/report.pdf', isDirty: true });
    expect(state().busyMessage).toBeNull();
  });

  it('Save As proposes the _copy name, writes even an unchanged tab, and the tab becomes the copy', async () => {
    await openFiles('/d/three.pdf');
    await world.commands.saveAsDocument();
    expect(world.saveRequests).toEqual(['three_copy.pdf']);
    expect(world.deps.api.saveWorkingPdf).not.toHaveBeenCalled();

    world.savePicks.push('/d/three_copy.pdf');
    await world.commands.saveAsDocument();
    expect(world.files.has('/d/three_copy.pdf')).toBe(true);
    expect(state().getActiveTab()!.fileName).toBe('three_copy.pdf');
    expect(state().toast).toEqual({ message: 'Saved to new file!', type: 'success' });
    expect(world.busyLog.slice(-2)).toEqual(['Saving PDF copy (Save As)...', null]);
  });

  it('Save As of exactly what the tab shows keeps its array and takes the copy\'s name and information', async () => {
    await openFiles('/d/three.pdf');
    const shown = state().getActiveTab()!;
    vi.mocked(world.deps.api.saveWorkingPdf).mockImplementationOnce(async (bytes, _marks, path) => {
      world.files.set(path, bytes.slice());
      return bytes.slice();
    });
    world.savePicks.push('/d/three_copy.pdf');
    await world.commands.saveAsDocument();
    const copy = state().getActiveTab()!;
    expect(copy.pdfBytes).toBe(shown.pdfBytes);
    expect(copy).toMatchObject({ revision: shown.revision, fileName: 'three_copy.pdf', filePath: '/d/three_copy.pdf', isDirty: false });
    expect(copy.metadata?.path).toBe('/d/three_copy.pdf');
  });

  it('Save As shows its own failure text', async () => {
    await openFiles('/d/three.pdf');
    world.savePicks.push('/ro/x.pdf');
    world.failWrite.set('/ro/x.pdf', 'Read-only file system (os error 30)');
    await world.commands.saveAsDocument();
    expect(state().toast).toEqual({ message: 'Save As failed: Read-only file system (os error 30)', type: 'error' });
    expect(state().getActiveTab()!.filePath).toBe('/d/three.pdf');
  });

  it('asks where to save a document that was never saved, proposing its path, and never writes there unasked', async () => {
    world.files.set('/d/scan_OCR.pdf', new Uint8Array([9]));
    state().openTab('/d/scan_OCR.pdf', 'scan_OCR.pdf', new Uint8Array([5]), null, true);
    await world.commands.saveDocument();
    expect(world.saveRequests).toEqual(['/d/scan_OCR.pdf']);
    expect(world.files.get('/d/scan_OCR.pdf')).toEqual(new Uint8Array([9]));
    expect(state().getActiveTab()!.isDirty).toBe(true);

    world.savePicks.push('/d/scan_searchable.pdf');
    await world.commands.saveDocument();
    expect(world.files.get('/d/scan_searchable.pdf')).toEqual(new Uint8Array([5, 0]));
    expect(state().getActiveTab()).toMatchObject({ filePath: '/d/scan_searchable.pdf', neverSaved: false, isDirty: false });

    // From then on Save writes to the chosen file.
    state().addAnnotation(mark('m1'));
    await world.commands.saveDocument();
    expect(world.saveRequests).toHaveLength(2);
    expect(world.files.get('/d/scan_searchable.pdf')).toEqual(new Uint8Array([5, 0, 1]));
  });

  it('closing a never-saved document with Save asks where, and keeps it when cancelled', async () => {
    state().openTab('/d/scan_OCR.pdf', 'scan_OCR.pdf', new Uint8Array([5]), null, true);
    const id = state().activeTabId!;
    expect(await world.commands.saveTabInPlace(id)).toBe(false);
    expect(world.saveRequests).toEqual(['/d/scan_OCR.pdf']);
    expect(world.files.has('/d/scan_OCR.pdf')).toBe(false);
  });

  it('without an active tab the save commands do nothing', async () => {
    await world.commands.saveDocument();
    await world.commands.saveAsDocument();
    expect(world.saveRequests).toEqual([]);
    expect(state().toast).toBeNull();
  });
});

describe('closing a tab', () => {
  it('closes a clean tab at once', async () => {
    await openFiles('/d/a.pdf');
    world.commands.requestCloseTab(state().activeTabId!);
    expect(state().tabs).toEqual([]);
    expect(state().dialog).toBeNull();
  });

  it('asks before closing a dirty tab; Save writes it and closes it', async () => {
    await openFiles('/d/three_copy.pdf');
    state().addAnnotation(mark('m1'));
    world.commands.requestCloseTab(state().activeTabId!);
    const dialog = state().dialog!;
    expect(dialog).toMatchObject({
      title: 'Save Changes Before Closing?',
      message: 'Document "three_copy.pdf" has unsaved changes. Do you want to save them before closing this tab?',
      variant: 'warning',
      confirmLabel: 'Save',
      secondaryLabel: "Don't Save",
    });
    await dialog.onConfirm!();
    expect(world.files.get('/d/three_copy.pdf')).toEqual(new Uint8Array([1, 2, 3, 1]));
    expect(state().tabs).toEqual([]);
    expect(world.busyLog.slice(-2)).toEqual(['Saving changes before closing...', null]);
  });

  it("Don't Save closes the tab and leaves the file alone", async () => {
    await openFiles('/d/a.pdf');
    state().addAnnotation(mark('m1'));
    world.commands.requestCloseTab(state().activeTabId!);
    await state().dialog!.onSecondary!();
    expect(state().tabs).toEqual([]);
    expect(world.deps.api.saveWorkingPdf).not.toHaveBeenCalled();
  });

  it('keeps the tab when its file cannot be written and the user cancels the save dialog', async () => {
    await openFiles('/locked/report.pdf');
    state().addAnnotation(mark('m1'));
    world.failWrite.set('/locked/report.pdf', 'Operation not permitted (os error 1)');
    world.commands.requestCloseTab(state().activeTabId!);
    await state().dialog!.onConfirm!();
    expect(world.saveRequests).toEqual(['report_edited.pdf']);
    expect(names()).toEqual(['report.pdf']);
    expect(state().busyMessage).toBeNull();
  });

  it('names the file in the failure toast and keeps the tab', async () => {
    await openFiles('/d/a.pdf');
    state().addAnnotation(mark('m1'));
    world.failWrite.set('/d/a.pdf', 'No space left on device (os error 28)');
    world.commands.requestCloseTab(state().activeTabId!);
    await state().dialog!.onConfirm!();
    expect(state().toast).toEqual({ message: 'Failed to save a.pdf: No space left on device (os error 28)', type: 'error' });
    expect(names()).toEqual(['a.pdf']);
  });
});

describe('closing the window', () => {
  it('closes at once when nothing is unsaved', async () => {
    await openFiles('/d/a.pdf');
    world.commands.requestCloseWindow();
    await vi.waitFor(() => expect(world.deps.destroyWindow).toHaveBeenCalledOnce());
    expect(state().dialog).toBeNull();
  });

  it('lists the unsaved documents; Save All stops at the first that fails', async () => {
    await openFiles('/d/one.pdf', '/d/two.pdf', '/d/clean.pdf', '/d/three.pdf');
    for (const id of ['one', 'two', 'three']) {
      state().setActiveTab(state().tabs.find((tab) => tab.fileName === `${id}.pdf`)!.id);
      state().addAnnotation(mark(id));
    }
    world.failWrite.set('/d/two.pdf', 'No space left on device (os error 28)');
    world.commands.requestCloseWindow();
    const dialog = state().dialog!;
    expect(dialog).toMatchObject({
      title: 'Save Changes Before Closing?',
      message: 'There are 3 document(s) with unsaved changes:',
      details: ['one.pdf', 'two.pdf', 'three.pdf'],
      confirmLabel: 'Save All',
      secondaryLabel: "Don't Save",
    });
    await dialog.onConfirm!();
    expect(state().tabs.map((tab) => [tab.fileName, tab.isDirty])).toEqual([
      ['one.pdf', false],
      ['two.pdf', true],
      ['clean.pdf', false],
      ['three.pdf', true],
    ]);
    expect(world.files.get('/d/three.pdf')).toEqual(new Uint8Array([1, 2, 3]));
    expect(world.deps.destroyWindow).not.toHaveBeenCalled();
    expect(state().busyMessage).toBeNull();

    world.failWrite.clear();
    world.commands.requestCloseWindow();
    expect(state().dialog!.details).toEqual(['two.pdf', 'three.pdf']);
    await state().dialog!.onConfirm!();
    expect(world.deps.destroyWindow).toHaveBeenCalledOnce();
  });

  it('counts what is still being typed as unsaved: it asks instead of closing', async () => {
    await openFiles('/d/three.pdf');
    world.deps.finishTyping = () => state().addAnnotation(mark('typed'));
    world.commands.requestCloseWindow();
    expect(world.deps.destroyWindow).not.toHaveBeenCalled();
    expect(state().dialog?.details).toEqual(['three.pdf']);
  });

  it("Don't Save closes without writing", async () => {
    await openFiles('/d/a.pdf');
    state().addAnnotation(mark('m'));
    world.commands.requestCloseWindow();
    await state().dialog!.onSecondary!();
    expect(world.deps.destroyWindow).toHaveBeenCalledOnce();
    expect(world.deps.api.saveWorkingPdf).not.toHaveBeenCalled();
  });

  it('is held back while a command runs', async () => {
    await openFiles('/d/a.pdf');
    state().setBusy('Saving changes to PDF...');
    world.commands.requestCloseWindow();
    expect(state().dialog).toBeNull();
    expect(world.deps.destroyWindow).not.toHaveBeenCalled();
  });
});

describe('one file, one tab', () => {
  const tabOf = (name: string) => state().tabs.find((tab) => tab.fileName === name)!;
  /** What the confirm dialog does with a press of its confirm button or of Cancel. */
  async function answerDialog(confirm: boolean) {
    const dialog = state().dialog!;
    state().closeDialog();
    if (confirm) await dialog.onConfirm?.();
  }

  it.each([['/d/sub/../same.pdf'], ['/d/link-to-same.pdf']])(
    'opening %s while same.pdf is open brings its tab forward, unread, with its unsaved work',
    async (other) => {
      world.aliases.set(other, '/d/same.pdf');
      await openFiles('/d/same.pdf', '/d/b.pdf');
      state().setActiveTab(tabOf('same.pdf').id);
      state().addAnnotation(mark('m1'));
      state().setActiveTab(tabOf('b.pdf').id);
      vi.mocked(world.deps.api.readPdfBytes).mockClear();

      await world.commands.openFilePath(other);
      expect(names()).toEqual(['same.pdf', 'b.pdf']);
      expect(state().getActiveTab()).toMatchObject({ fileName: 'same.pdf', annotations: [mark('m1')], isDirty: true });
      expect(world.deps.api.readPdfBytes).not.toHaveBeenCalled();
      // Through the tool road too: the written file is the open one.
      await world.commands.openWrittenFile(other);
      expect(names()).toEqual(['same.pdf', 'b.pdf']);
    },
  );

  it('a tool written over an open clean document shows its new pages in that tab, and a save no longer asks', async () => {
    await openFiles('/d/five.pdf', '/d/b.pdf');
    const five = tabOf('five.pdf');
    const combined = new Uint8Array([7, 7, 7]);
    world.files.set('/d/five.pdf', combined);
    await world.commands.openWrittenFile('/d/five.pdf');
    expect(names()).toEqual(['five.pdf', 'b.pdf']);
    expect(state().getActiveTab()).toMatchObject({
      id: five.id,
      pdfBytes: combined,
      isDirty: false,
      historyIndex: 0,
      revision: five.revision + 1,
    });
    expect(state().dialog).toBeNull();

    state().addAnnotation(mark('m1'));
    await world.commands.saveDocument();
    expect(state().dialog).toBeNull();
    expect(world.files.get('/d/five.pdf')).toEqual(new Uint8Array([7, 7, 7, 1]));
  });

  it('a tool written over a document with unsaved changes leaves them and says so; its save then asks', async () => {
    await openFiles('/d/five.pdf');
    state().addAnnotation(mark('m1'));
    const before = state().getActiveTab()!;
    await openFiles('/d/b.pdf');
    world.files.set('/d/five.pdf', new Uint8Array([7, 7, 7]));
    await world.commands.openWrittenFile('/d/five.pdf');
    expect(state().getActiveTab()).toMatchObject({ id: before.id, pdfBytes: before.pdfBytes, annotations: [mark('m1')], isDirty: true });
    expect(state().dialog).toMatchObject({ title: NOT_RELOADED_TITLE, variant: 'info', hideCancel: true });
    expect(state().dialog!.message).toContain('"five.pdf" was changed on disk, but its tab has unsaved changes');
    await answerDialog(true);

    const saving = world.commands.saveDocument();
    await vi.waitFor(() => expect(state().dialog?.title).toBe(CHANGED_ON_DISK_TITLE));
    await answerDialog(false);
    await saving;
    expect(world.files.get('/d/five.pdf')).toEqual(new Uint8Array([7, 7, 7]));
  });

  it('split parts written over open documents: clean tabs show them, those with unsaved changes are named in one notice', async () => {
    await openFiles('/d/p1.pdf', '/d/p2.pdf', '/d/p3.pdf');
    for (const name of ['p2.pdf', 'p3.pdf']) {
      state().setActiveTab(tabOf(name).id);
      state().addAnnotation(mark(name));
    }
    const parts = [1, 2, 3].map((n) => new Uint8Array([n, n]));
    parts.forEach((part, i) => world.files.set(`/d/p${i + 1}.pdf`, part));
    world.files.set('/d/p4.pdf', new Uint8Array([4]));
    await world.commands.filesWritten(['/d/p1.pdf', '/d/p2.pdf', '/d/p3.pdf', '/d/p4.pdf']);
    expect(names()).toEqual(['p1.pdf', 'p2.pdf', 'p3.pdf']);
    expect(state().getActiveTab()!.fileName).toBe('p3.pdf');
    expect(tabOf('p1.pdf')).toMatchObject({ pdfBytes: parts[0], isDirty: false });
    expect(tabOf('p2.pdf')).toMatchObject({ pdfBytes: new Uint8Array([1, 2, 3]), isDirty: true });
    expect(state().dialog).toMatchObject({ title: NOT_RELOADED_TITLE, details: ['p2.pdf', 'p3.pdf'] });
  });

  it('a tool output reloading the active tab also refreshes another tab of that file', async () => {
    await openFiles('/d/out.pdf', '/d/source.pdf');
    world.files.set('/d/out.pdf', new Uint8Array([4, 4]));
    await world.commands.reloadActive('/d/out.pdf');
    expect(state().tabs.map((tab) => [tab.fileName, [...tab.pdfBytes]])).toEqual([
      ['out.pdf', [4, 4]],
      ['out.pdf', [4, 4]],
    ]);
  });

  it.each([
    ['Overwrite writes the file', true],
    ['Cancel writes nothing and keeps the changes', false],
  ])('saving over a file changed on disk since it was opened asks first: %s', async (_, overwrite) => {
    await openFiles('/d/a.pdf');
    state().addAnnotation(mark('m1'));
    const theirs = new Uint8Array([9, 9]);
    world.files.set('/d/a.pdf', theirs);

    const saving = world.commands.saveDocument();
    await vi.waitFor(() => expect(state().dialog).not.toBeNull());
    expect(state().dialog).toMatchObject({ title: CHANGED_ON_DISK_TITLE, variant: 'warning', confirmLabel: 'Overwrite' });
    expect(state().dialog!.message).toBe(
      '"a.pdf" was changed on disk after it was opened or last saved here. Saving now replaces that version with this document.',
    );
    expect(world.deps.api.saveWorkingPdf).not.toHaveBeenCalled();
    await answerDialog(overwrite);
    await saving;
    if (overwrite) {
      expect(world.files.get('/d/a.pdf')).toEqual(new Uint8Array([1, 2, 3, 1]));
      expect(state().getActiveTab()!.isDirty).toBe(false);
      // What was just written is the version the tab knows now.
      state().addAnnotation(mark('m2'));
      await world.commands.saveDocument();
      expect(state().dialog).toBeNull();
    } else {
      expect(world.files.get('/d/a.pdf')).toBe(theirs);
      expect(state().getActiveTab()).toMatchObject({ isDirty: true, annotations: [mark('m1')] });
    }
    expect(state().busyMessage).toBeNull();
  });

  it('closing with Save over a file changed on disk asks too, and Cancel keeps the tab', async () => {
    await openFiles('/d/a.pdf');
    state().addAnnotation(mark('m1'));
    world.files.set('/d/a.pdf', new Uint8Array([9]));
    world.commands.requestCloseTab(state().activeTabId!);
    const closing = state().dialog!.onConfirm!();
    await vi.waitFor(() => expect(state().dialog?.title).toBe(CHANGED_ON_DISK_TITLE));
    await answerDialog(false);
    await closing;
    expect(names()).toEqual(['a.pdf']);
    expect(world.files.get('/d/a.pdf')).toEqual(new Uint8Array([9]));
    expect(state().busyMessage).toBeNull();
  });
});
