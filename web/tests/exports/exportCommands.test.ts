import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { AnnotationItem } from '../../src/backend/records';
import { archivalSuffix, createExportCommands, type ExportCommandDeps } from '../../src/exports/exportCommands';
import { createAppStore, type AppStore } from '../../src/state/store';
import type { PageText } from '../../src/text/pageText';

const mark: AnnotationItem = { id: 'm', page: 2, kind: 'highlight', x: 0, y: 0, width: 0.1, height: 0.1, color: '#FF0000' };
const TEXT = 'A page of text long enough';

/** The window's commands on a fake back end; the log tells what ran in which order. */
function fakeWorld({ shell = true } = {}) {
  const log: string[] = [];
  const files = new Map<string, string | Uint8Array>();
  const savePicks: Array<string | null | Error> = [];
  const saveRequests: Array<[string, string, string[]]> = [];
  let pageTexts = [TEXT, TEXT];
  let canvas: HTMLCanvasElement | null = null;
  const store: AppStore = createAppStore({ storage: null });
  store.subscribe((state, previous) => {
    if (state.busyMessage !== previous.busyMessage) log.push(`busy ${state.busyMessage}`);
    if (state.toast !== previous.toast && state.toast) log.push(`${state.toast.type} ${state.toast.message}`);
  });
  const deps: ExportCommandDeps = {
    store,
    api: {
      applyAnnotationsMem: vi.fn(async (bytes: Uint8Array, marks: AnnotationItem[]) => new Uint8Array([...bytes, marks.length])),
      saveTextFile: vi.fn(async (path: string, content: string) => {
        files.set(path, content);
        return null;
      }),
      saveWorkingPdf: vi.fn(async (bytes: Uint8Array, marks: AnnotationItem[], path: string) => {
        const saved = new Uint8Array([...bytes, marks.length]);
        files.set(path, saved);
        return saved;
      }),
      saveBase64File: vi.fn(async (path: string, dataUrl: string) => {
        files.set(path, dataUrl);
        return null;
      }),
      imagesToPdf: vi.fn(async (paths: string[], path: string) => {
        files.set(path, paths.join(','));
        return paths.length;
      }),
      windowsNativeOcr: vi.fn(async () => 'Recognised words'),
    },
    isDesktopShell: () => shell,
    pickSavePath: vi.fn(async (name: string, filter: string, extensions: string[]) => {
      saveRequests.push([name, filter, extensions]);
      const pick = savePicks.shift() ?? null;
      if (pick instanceof Error) throw pick;
      return pick;
    }),
    pickImageFiles: vi.fn(async () => ['/img/b.png', '/img/a.jpg']),
    openFilePath: vi.fn(async (path: string) => void log.push(`open ${path}`)),
    readPageTexts: vi.fn(async () => pageTexts.map((text, i): PageText => ({ pageNumber: i + 1, text, rows: [] }))),
    openPages: vi.fn(async () => ({
      numPages: pageTexts.length,
      renderOnWhite: async () => document.createElement('canvas'),
      destroy: async () => {},
    })),
    toPng: () => 'data:image/png;base64,AAAA',
    releaseCanvas: () => {},
    renderPrintPictures: vi.fn(async (bytes: Uint8Array) => [`pictures of ${bytes.join(' ')}`]),
    printPictures: vi.fn(async (urls: string[]) => {
      log.push(`print ${urls.join()}`);
      return true;
    }),
    pageCanvas: () => canvas,
    chooseImageFile: vi.fn(),
    readFileAsDataUrl: vi.fn(async (file: File) => `data:${file.type};base64,QQ==`),
  };
  const commands = createExportCommands(deps);
  return {
    log, files, savePicks, saveRequests, deps, store, commands,
    setPageTexts: (texts: string[]) => (pageTexts = texts),
    setCanvas: (c: HTMLCanvasElement | null) => (canvas = c),
  };
}

let world: ReturnType<typeof fakeWorld>;
const state = () => world.store.getState();
const tab = () => state().getActiveTab()!;

function openTab(name = 'Report.PDF') {
  state().openTab(`/docs/${name}`, name, new Uint8Array([7]), null);
}

beforeEach(() => {
  world = fakeWorld();
});

describe('every command needs the active tab', () => {
  it('does nothing without one', async () => {
    world.setCanvas(document.createElement('canvas'));
    for (const name of ['printDocument', 'exportRtf', 'exportText', 'exportPagePng'] as const) await world.commands[name]();
    await world.commands.exportPdfA('PDF/A-1b');
    world.commands.insertImageToPage();
    expect(world.log).toEqual([]);
    expect(world.saveRequests).toEqual([]);
    expect(world.deps.chooseImageFile).not.toHaveBeenCalled();
  });
});

describe('printing', () => {
  it('draws the marks into a copy, clears the busy message before the print dialog, and leaves the tab as it was', async () => {
    openTab();
    state().addAnnotation(mark);
    const before = tab();
    await world.commands.printDocument();
    expect(world.deps.api.applyAnnotationsMem).toHaveBeenCalledWith(before.pdfBytes, [mark]);
    expect(world.log).toEqual(['busy Preparing pages for printing...', 'busy null', 'print pictures of 7 1']);
    expect(tab()).toBe(before);
    expect(tab().isDirty).toBe(true);
  });

  it('prints what is still being typed (Ctrl+P with the note editor open)', async () => {
    openTab();
    world.deps.finishTyping = () => state().addAnnotation(mark);
    const bytes = tab().pdfBytes;
    await world.commands.printDocument();
    expect(world.deps.api.applyAnnotationsMem).toHaveBeenCalledWith(bytes, [mark]);
  });

  it('prints the bytes as they are without marks, and outside the window (no back end to draw them)', async () => {
    openTab();
    await world.commands.printDocument();
    world = fakeWorld({ shell: false });
    openTab();
    state().addAnnotation(mark);
    await world.commands.printDocument();
    expect(world.deps.api.applyAnnotationsMem).not.toHaveBeenCalled();
    expect(world.log.at(-1)).toBe('print pictures of 7');
  });

  it('shows no toast when cancelled, and "Print failed: " when drawing or printing fails', async () => {
    openTab();
    vi.mocked(world.deps.printPictures).mockResolvedValueOnce(false);
    await world.commands.printDocument();
    expect(world.log.filter((line) => !line.startsWith('busy'))).toEqual([]);

    vi.mocked(world.deps.renderPrintPictures).mockRejectedValueOnce(new Error('Invalid PDF structure.'));
    await world.commands.printDocument();
    vi.mocked(world.deps.printPictures).mockRejectedValueOnce('Printing failed: no printer');
    await world.commands.printDocument();
    expect(world.log.filter((line) => line.startsWith('error'))).toEqual([
      'error Print failed: Invalid PDF structure.',
      'error Print failed: Printing failed: no printer',
    ]);
    expect(state().busyMessage).toBeNull();
  });
});

describe('Rich Text and plain text', () => {
  it('writes Rich Text under the proposed name, reading image pages by OCR', async () => {
    openTab();
    world.setPageTexts(['{a} \\ b: ' + TEXT, '   ']);
    world.savePicks.push('/out/report.rtf');
    await world.commands.exportRtf();
    expect(world.saveRequests).toEqual([['Report.rtf', 'Rich Text Format', ['rtf']]]);
    const rtf = world.files.get('/out/report.rtf') as string;
    expect(rtf).toContain('{\\b Page 1}\\par\n\\{a\\} \\\\ b: ');
    expect(rtf).toContain('{\\b Page 2}\\par\nRecognised words\n}');
    expect(world.log).toEqual([
      'busy Converting PDF → Rich Text (.rtf)...',
      'busy Extracting image & running OCR on page 2/2...',
      'success Exported 2 page(s) to Rich Text (.rtf) (1 image page(s) read via OCR)!',
      'busy null',
    ]);
  });

  it('writes plain text blocks, and says nothing of OCR when every page holds text', async () => {
    openTab('notes');
    world.savePicks.push('/out/notes.txt');
    await world.commands.exportText();
    expect(world.saveRequests).toEqual([['notes', 'Plain Text', ['txt']]]);
    expect(world.files.get('/out/notes.txt')).toBe(`=== Page 1 ===\n${TEXT}\n\n=== Page 2 ===\n${TEXT}`);
    expect(world.log).toContain('success Exported 2 page(s) to .txt!');
    expect(world.deps.api.windowsNativeOcr).not.toHaveBeenCalled();
  });

  it('ends silently when the dialog is cancelled, and reports a failed dialog or write with its prefix', async () => {
    openTab();
    await world.commands.exportRtf();
    world.savePicks.push(new Error('dialog broke'));
    await world.commands.exportText();
    world.savePicks.push('/locked/a.rtf');
    vi.mocked(world.deps.api.saveTextFile).mockRejectedValueOnce('Permission denied (os error 13)');
    await world.commands.exportRtf();
    expect(world.log.filter((line) => !line.startsWith('busy'))).toEqual([
      'error Export failed: dialog broke',
      'error RTF export failed: Permission denied (os error 13)',
    ]);
  });
});

describe('archival copies', () => {
  it.each([
    ['PDF/A-1b', 'PDFA1b'],
    ['PDF/A-2b', 'PDFA2b'],
    ['PDF/A-3b', 'PDFA3b'],
    ['Ünï côdé/1', 'ncd1'],
  ])('%s gives the suffix %s', (label, suffix) => {
    expect(archivalSuffix(label)).toBe(suffix);
  });

  it('saves the document with its marks as a copy and leaves the tab unchanged', async () => {
    openTab();
    state().addAnnotation(mark);
    const before = tab();
    world.savePicks.push('/out/Report_PDFA2b.pdf');
    await world.commands.exportPdfA('PDF/A-2b');
    expect(world.saveRequests).toEqual([['Report_PDFA2b.pdf', 'Archival PDF', ['pdf']]]);
    expect(world.deps.api.saveWorkingPdf).toHaveBeenCalledWith(before.pdfBytes, [mark], '/out/Report_PDFA2b.pdf');
    expect(world.log).toEqual(['busy Converting to PDF/A-2b...', 'success Saved archival PDF/A-2b PDF!', 'busy null']);
    expect(tab()).toBe(before);

    world.savePicks.push('/out/x.pdf');
    vi.mocked(world.deps.api.saveWorkingPdf).mockRejectedValueOnce('PDF engine error: broken');
    await world.commands.exportPdfA('PDF/A-1b');
    expect(world.log).toContain('error PDF/A-1b export failed: PDF engine error: broken');
  });
});

describe('the page as PNG', () => {
  it('saves the viewer canvas of the current page under the name with _pageN.png', async () => {
    openTab('scan.pdf');
    state().setNumPages(tab().id, 5);
    state().setCurrentPage(3);
    world.setCanvas(document.createElement('canvas'));
    world.savePicks.push('/out/scan_page3.png');
    await world.commands.exportPagePng();
    expect(world.saveRequests).toEqual([['scan_page3.png', 'PNG Image', ['png']]]);
    expect(world.files.get('/out/scan_page3.png')).toBe('data:image/png;base64,AAAA');
    expect(world.log).toContain('success Page 3 exported as PNG!');
  });

  it('does nothing while the viewer shows no page', async () => {
    openTab();
    await world.commands.exportPagePng();
    expect(world.saveRequests).toEqual([]);
  });
});

describe('images to PDF', () => {
  it('converts the images in the order chosen and opens the new document', async () => {
    world.savePicks.push('/out/images_combined.pdf');
    await world.commands.imagesToPdf();
    expect(world.deps.pickImageFiles).toHaveBeenCalledWith(true);
    expect(world.saveRequests).toEqual([['images_combined.pdf', 'PDF', ['pdf']]]);
    expect(world.files.get('/out/images_combined.pdf')).toBe('/img/b.png,/img/a.jpg');
    expect(world.log).toEqual([
      'busy Converting images to PDF...',
      'success Created 2-page PDF from images!',
      'busy null',
      'open /out/images_combined.pdf',
    ]);
  });

  it('ends without a message when no image is chosen, and opens nothing when the conversion fails', async () => {
    vi.mocked(world.deps.pickImageFiles).mockResolvedValueOnce(null);
    await world.commands.imagesToPdf();
    expect(world.saveRequests).toEqual([]);
    world.savePicks.push('/out/x.pdf');
    vi.mocked(world.deps.api.imagesToPdf).mockRejectedValueOnce('Image processing error: unsupported');
    await world.commands.imagesToPdf();
    expect(world.log).toContain('error Conversion failed: Image processing error: unsupported');
    expect(world.deps.openFilePath).not.toHaveBeenCalled();
  });
});

describe('outside the window', () => {
  it('the file commands end at their first dialog without a message', async () => {
    world = fakeWorld({ shell: false });
    openTab();
    world.setCanvas(document.createElement('canvas'));
    await world.commands.exportRtf();
    await world.commands.exportText();
    await world.commands.exportPdfA('PDF/A-1b');
    await world.commands.exportPagePng();
    await world.commands.imagesToPdf();
    expect(world.saveRequests).toEqual([]);
    expect(world.deps.pickImageFiles).not.toHaveBeenCalled();
    expect(world.log).toEqual([]);
  });
});

describe('placing an image', () => {
  it('opens the image input, then holds the chosen picture for the image tool', async () => {
    openTab();
    world.commands.insertImageToPage();
    expect(world.deps.chooseImageFile).toHaveBeenCalledOnce();
    await world.commands.placeImageFile(new File(['A'], 'logo.png', { type: 'image/png' }));
    expect(state().pendingImageData).toBe('data:image/png;base64,QQ==');
    expect(state().activeTool).toBe('image');
    expect(world.log).toEqual(['info Click anywhere on the PDF page to place your image.']);
  });
});
