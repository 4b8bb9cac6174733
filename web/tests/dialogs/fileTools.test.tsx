import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { AnnotationItem } from '../../src/backend/records';
import { DialogHost } from '../../src/dialogs/DialogHost';
import { appStore } from '../../src/state/store';
import type { ModalId } from '../../src/state/types';
import { installFakeBridge, removeFakeBridge } from '../support/fakeBridge';
import type { RecordedCall } from '../support/fakeBridge';
import { click, mount, resetAppStore, run } from '../support/mount';
import { pdfInfo } from '../support/records';

const pageTexts = vi.hoisted(() => ({ read: vi.fn() }));
vi.mock('../../src/text/pageText', () => ({ readPageTexts: pageTexts.read }));

type Answer = (cmd: string, args: Record<string, unknown> | undefined) => unknown;
let calls: RecordedCall[];
let answers: Record<string, Answer>;
/** Every call is recorded with the busy message shown while it was made. */
let busyAtCall: Record<string, string | null>;

beforeEach(() => {
  answers = {};
  busyAtCall = {};
  calls = installFakeBridge((cmd, args) => {
    busyAtCall[cmd] = appStore.getState().busyMessage;
    const answer = answers[cmd];
    if (answer) return answer(cmd, args);
    if (cmd === 'prepare_working_pdf_temp') return '/tmp/working-1.pdf';
    return null;
  });
});

let unmount: (() => void) | null = null;
afterEach(() => {
  unmount?.();
  unmount = null;
  pageTexts.read.mockReset();
  removeFakeBridge();
  resetAppStore();
  document.body.innerHTML = '';
});

const handlers = () => ({ onReloadActive: vi.fn(async () => {}), onOpenFilePath: vi.fn(async () => {}) });
const commands = () => calls.map((c) => c.cmd);
const callOf = (cmd: string) => calls.find((c) => c.cmd === cmd);
const toast = () => appStore.getState().toast;
const mark: AnnotationItem = { id: 'm1', page: 1, kind: 'rect', x: 0.1, y: 0.1, width: 0.2, height: 0.2 } as AnnotationItem;

/** Lets the dialog's awaited calls run to their end. */
async function settle() {
  for (let i = 0; i < 10; i++) {
    await act(async () => {
      await new Promise((resolve) => setTimeout(resolve, 0));
    });
  }
}

function openDocument(path = '/docs/report.pdf', pages = 3, dirty = false) {
  run(() => appStore.getState().openTab(path, path.slice(path.lastIndexOf('/') + 1), new Uint8Array([37, 80, 68, 70]), pdfInfo(path, pages), dirty));
}

function setup(modal: ModalId) {
  const host = handlers();
  const view = mount(<DialogHost {...host} />);
  unmount = view.unmount;
  run(() => appStore.getState().setActiveModal(modal));
  const byId = (id: string) => view.query(`[data-testid="${id}"]`);
  return { host, view, byId };
}

function type(element: HTMLElement | null, value: string) {
  if (!(element instanceof HTMLInputElement)) throw new Error('no input');
  run(() => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(element, value);
    element.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

describe('the combine dialog', () => {
  it('refuses a single PDF without asking for a file', async () => {
    answers['plugin:dialog|open'] = () => ['/d/only.PDF'];
    const { byId } = setup('merge');
    click(byId('merge-add-files'));
    await settle();
    expect(byId('merge-start')!.textContent).toBe('Convert to PDF & Save');
    click(byId('merge-start'));
    await settle();
    expect(toast()).toEqual({ message: 'Select at least 2 PDF files to merge, or add non-PDF files to convert.', type: 'info' });
    expect(commands()).toEqual(['plugin:dialog|open']);
  });

  it('adds open tabs once, converts a mixed list, empties it and opens the result', async () => {
    openDocument('/d/a.pdf');
    openDocument('/d/b.pdf');
    answers['plugin:dialog|open'] = () => ['/d/a.pdf', '/d/pic.png'];
    answers['plugin:dialog|save'] = () => '/out/combined.pdf';
    answers.combine_any_files_to_pdf = () => 4;
    const { host, byId, view } = setup('merge');
    click(byId('merge-add-files'));
    await settle();
    click(byId('merge-add-tabs'));
    click(byId('merge-add-tabs'));
    const names = () => Array.from(view.container.querySelectorAll('[data-testid="merge-row"] .rz-ft-file-name')).map((e) => e.textContent);
    expect(names()).toEqual(['a.pdf', 'pic.png', 'b.pdf']);
    expect(byId('merge-start')!.textContent).toBe('Combine 3 Files to PDF');

    click(byId('merge-start'));
    await settle();
    expect(callOf('plugin:dialog|save')!.args).toMatchObject({ options: { defaultPath: 'combined.pdf' } });
    expect(callOf('combine_any_files_to_pdf')!.args).toEqual({ inputPaths: ['/d/a.pdf', '/d/pic.png', '/d/b.pdf'], outputPath: '/out/combined.pdf' });
    expect(busyAtCall.combine_any_files_to_pdf).toBe('Converting & combining 3 files to PDF...');
    expect(toast()).toEqual({ message: 'Created PDF (4 page(s)) from 3 file(s)!', type: 'success' });
    expect(host.onOpenFilePath).toHaveBeenCalledWith('/out/combined.pdf');
    expect(appStore.getState().activeModal).toBeNull();
    run(() => appStore.getState().setActiveModal('merge'));
    expect(byId('merge-empty')).not.toBeNull();
  });
});

describe('the stamping dialogs', () => {
  it('stamps a document with unsaved marks from a working copy, removed afterwards, and reloads the tab', async () => {
    openDocument();
    run(() => appStore.getState().addAnnotation(mark));
    answers['plugin:dialog|save'] = () => '/docs/report_watermarked.pdf';
    answers.add_watermark = () => 2;
    const { host, byId } = setup('watermark');
    type(byId('watermark-range') as HTMLElement, '2-3');
    click(byId('watermark-start'));
    await settle();
    expect(callOf('plugin:dialog|save')!.args).toMatchObject({ options: { defaultPath: 'report_watermarked.pdf', filters: [{ name: 'PDF', extensions: ['pdf'] }] } });
    expect(commands().slice(1)).toEqual(['prepare_working_pdf_temp', 'add_watermark', 'remove_temp_file']);
    expect(callOf('add_watermark')!.args).toEqual({
      inputPath: '/tmp/working-1.pdf',
      outputPath: '/docs/report_watermarked.pdf',
      options: { text: 'CONFIDENTIAL', fontSize: 48, opacity: 0.25, angleDeg: 45, color: '#DC2626', pageRange: '2-3' },
    });
    expect(toast()!.message).toBe('Watermark applied to 2 page(s)!');
    expect(host.onReloadActive).toHaveBeenCalledWith('/docs/report_watermarked.pdf');
  });

  it('keeps the crop dialog open with its fields when the back end refuses the margins', async () => {
    openDocument();
    answers['plugin:dialog|save'] = () => '/docs/report_cropped.pdf';
    answers.crop_pages = () => {
      throw 'Invalid operation: Crop margins cannot be negative';
    };
    const { host, byId } = setup('crop');
    type(byId('crop-left') as HTMLElement, '-5');
    type(byId('crop-top') as HTMLElement, '');
    click(byId('crop-start'));
    await settle();
    // A clean saved document is read from its own file.
    expect(callOf('crop_pages')!.args).toEqual({
      inputPath: '/docs/report.pdf',
      outputPath: '/docs/report_cropped.pdf',
      marginLeft: -5,
      marginRight: 20,
      marginTop: 0,
      marginBottom: 20,
      pageRange: null,
    });
    expect(toast()).toEqual({ message: 'Crop failed: Invalid operation: Crop margins cannot be negative', type: 'error' });
    expect(appStore.getState().activeModal).toBe('crop');
    expect((byId('crop-left') as HTMLInputElement).value).toBe('-5');
    expect(host.onReloadActive).not.toHaveBeenCalled();
  });

  it('fills the properties from the document on opening, and keeps the last values for a tab without them', async () => {
    openDocument();
    run(() => {
      const state = appStore.getState();
      const tab = state.getActiveTab()!;
      appStore.setState({ tabs: state.tabs.map((t) => (t.id === tab.id ? { ...t, metadata: { ...tab.metadata!, title: 'Old title', author: 'Ann' } } : t)) });
    });
    answers['plugin:dialog|save'] = () => '/docs/report.pdf';
    const { byId } = setup('metadata');
    expect((byId('metadata-title') as HTMLInputElement).value).toBe('Old title');
    type(byId('metadata-author') as HTMLElement, 'Bea');
    click(byId('metadata-start'));
    await settle();
    expect(callOf('plugin:dialog|save')!.args).toMatchObject({ options: { defaultPath: 'report.pdf' } });
    expect(callOf('update_pdf_metadata')!.args).toEqual({
      inputPath: '/docs/report.pdf',
      outputPath: '/docs/report.pdf',
      metadata: { title: 'Old title', author: 'Bea', subject: '', keywords: '' },
    });

    run(() => appStore.getState().openTab('Untitled-2.pdf', 'Untitled-2.pdf', new Uint8Array(4), null));
    run(() => appStore.getState().setActiveModal('metadata'));
    expect((byId('metadata-author') as HTMLInputElement).value).toBe('Bea');
  });
});

describe('the unlock dialog', () => {
  it('asks before dropping unsaved work; Cancel leaves tab and password alone', async () => {
    openDocument('/docs/locked.pdf', 3, true);
    run(() => appStore.getState().addAnnotation(mark));
    const { byId } = setup('decrypt');
    type(byId('unlock-password') as HTMLElement, 'secret');
    click(byId('unlock-start'));
    const question = appStore.getState().dialog!;
    expect(question).toMatchObject({
      title: 'Discard Unsaved Changes?',
      message: 'Unlocking works on the file as saved on disk. The unsaved changes and marks of "locked.pdf" will be lost.',
      variant: 'warning',
      confirmLabel: 'Unlock Anyway',
    });
    run(() => appStore.getState().closeDialog());
    await settle();
    expect(calls).toEqual([]);
    expect((byId('unlock-password') as HTMLInputElement).value).toBe('secret');
    expect(appStore.getState().getActiveTab()!.annotations).toHaveLength(1);

    answers['plugin:dialog|save'] = () => '/docs/locked_unlocked.pdf';
    click(byId('unlock-start'));
    await act(async () => {
      await appStore.getState().dialog!.onConfirm!();
    });
    await settle();
    // The saved file, never a working copy.
    expect(callOf('decrypt_pdf')!.args).toEqual({ inputPath: '/docs/locked.pdf', outputPath: '/docs/locked_unlocked.pdf', password: 'secret' });
    expect(commands()).not.toContain('prepare_working_pdf_temp');
  });

  it('keeps a wrong password in the field, and opens empty the next time', async () => {
    openDocument('/docs/locked.pdf');
    answers['plugin:dialog|save'] = () => '/docs/locked_unlocked.pdf';
    answers.decrypt_pdf = () => {
      throw 'PDF error: invalid password';
    };
    const { byId } = setup('decrypt');
    type(byId('unlock-password') as HTMLElement, 'wrong');
    click(byId('unlock-start'));
    await settle();
    expect(appStore.getState().dialog).toBeNull();
    expect(toast()).toEqual({ message: 'Unlock failed: PDF error: invalid password', type: 'error' });
    expect((byId('unlock-password') as HTMLInputElement).value).toBe('wrong');
    click(byId('dialog-close'));
    run(() => appStore.getState().setActiveModal('decrypt'));
    expect((byId('unlock-password') as HTMLInputElement).value).toBe('');
  });
});

describe('the encrypt dialog', () => {
  it('wants a password, names AES-256 while it works, and forgets the passwords afterwards', async () => {
    openDocument('/docs/Report.PDF');
    answers['plugin:dialog|save'] = () => '/docs/Report_protected.pdf';
    const { byId } = setup('encrypt');
    click(byId('encrypt-start'));
    expect(toast()).toEqual({ message: 'Enter at least a User Password or Owner Password.', type: 'error' });
    expect(calls).toEqual([]);

    type(byId('encrypt-user') as HTMLElement, 'u1');
    click(byId('encrypt-start'));
    await settle();
    expect(callOf('plugin:dialog|save')!.args).toMatchObject({ options: { defaultPath: 'Report_protected.pdf' } });
    expect(callOf('encrypt_pdf')!.args).toEqual({
      inputPath: '/docs/Report.PDF',
      outputPath: '/docs/Report_protected.pdf',
      options: { userPassword: 'u1', ownerPassword: '', allowPrint: true, allowCopy: false, allowModify: false },
    });
    expect(busyAtCall.encrypt_pdf).toBe('Encrypting PDF (AES-256)...');
    expect(toast()!.message).toBe('Password-protected PDF saved successfully!');
    expect(appStore.getState().activeModal).toBeNull();
    run(() => appStore.getState().setActiveModal('encrypt'));
    expect((byId('encrypt-user') as HTMLInputElement).value).toBe('');
  });
});

describe('the extracted text dialog', () => {
  it('shows every page under its header, and copies only once the clipboard took the text', async () => {
    openDocument();
    pageTexts.read.mockResolvedValue([
      { pageNumber: 1, text: 'one', rows: [] },
      { pageNumber: 2, text: '', rows: [] },
      { pageNumber: 3, text: ' three ', rows: [] },
    ]);
    let resolveWrite!: () => void;
    const writeText = vi.fn(() => new Promise<void>((resolve) => (resolveWrite = resolve)));
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    const { byId } = setup('extractText');
    await settle();
    const text = '--- Page 1 ---\none\n\n--- Page 2 ---\n\n\n--- Page 3 ---\nthree';
    expect((byId('extract-text') as HTMLTextAreaElement).value).toBe(text);
    expect(appStore.getState().busyMessage).toBeNull();

    click(byId('extract-copy'));
    await settle();
    expect(writeText).toHaveBeenCalledWith(text);
    expect(toast()).toBeNull();
    await act(async () => resolveWrite());
    await settle();
    expect(toast()).toEqual({ message: 'Copied extracted text to clipboard!', type: 'success' });

    writeText.mockRejectedValueOnce(new Error('Write permission denied.'));
    click(byId('extract-copy'));
    await settle();
    expect(toast()).toEqual({ message: 'Copy to clipboard failed: Write permission denied.', type: 'error' });
  });

  it('keeps the list it had when an extraction fails', async () => {
    openDocument();
    pageTexts.read.mockResolvedValueOnce([{ pageNumber: 1, text: 'kept', rows: [] }]).mockRejectedValueOnce(new Error('bad xref'));
    const { byId } = setup('extractText');
    await settle();
    run(() => appStore.getState().setActiveModal(null));
    run(() => appStore.getState().setActiveModal('extractText'));
    await settle();
    expect(toast()).toEqual({ message: 'Extract failed: bad xref', type: 'error' });
    expect((byId('extract-text') as HTMLTextAreaElement).value).toBe('--- Page 1 ---\nkept');
  });
});

describe('the page organizer', () => {
  function pointer(type: string, target: EventTarget, x: number, y: number) {
    run(() => {
      target.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true, button: 0, clientX: x, clientY: y }));
    });
  }

  function organizer(pages: number) {
    openDocument('/docs/four.pdf', pages);
    const opened = setup('pageOrganizer');
    const card = (i: number) => opened.byId(`organizer-card-${i}`)!;
    // Cards in a row, 100 px wide each.
    for (let i = 0; i < pages; i++) {
      card(i).getBoundingClientRect = () => ({ left: i * 100, right: i * 100 + 90, top: 0, bottom: 120 }) as DOMRect;
    }
    const captions = () => Array.from({ length: pages * 2 }, (_, i) => opened.byId(`organizer-caption-${i}`)?.textContent).filter(Boolean);
    return { ...opened, card, captions };
  }

  it('moves a card dragged beyond 5 px, and selects one pressed without moving', () => {
    const { card, captions, byId } = organizer(4);
    pointer('mousedown', card(0).querySelector('.rz-org-caption')!, 40, 50);
    pointer('mousemove', window, 43, 53);
    pointer('mouseup', window, 43, 53);
    expect((byId('organizer-check-0') as HTMLInputElement).checked).toBe(true);

    pointer('mousedown', card(0), 40, 50);
    pointer('mousemove', window, 140, 50);
    expect(card(0).className).toContain('rz-org-dragged');
    pointer('mousemove', window, 250, 60);
    expect(card(2).className).toContain('rz-org-target');
    pointer('mouseup', window, 250, 60);
    expect(captions()).toEqual(['#1 (orig p.2)', '#2 (orig p.3)', '#3 (orig p.1)', '#4 (orig p.4)']);
    // A move clears the selection.
    expect(byId('organizer-clear')!.textContent).toBe('Clear (0)');
  });

  it('never removes every card, and applies a duplicated arrangement in memory with the marks moved', async () => {
    const { byId, captions } = organizer(3);
    run(() => appStore.getState().addAnnotations([2, 3].map((page) => ({ ...mark, id: `m${page}`, page }))));
    click(byId('organizer-select-all'));
    click(byId('organizer-remove'));
    expect(toast()).toEqual({ message: 'Cannot delete all pages!', type: 'error' });
    expect(captions()).toHaveLength(3);

    click(byId('organizer-clear'));
    click(byId('organizer-check-1'));
    click(byId('organizer-check-2'));
    click(byId('organizer-duplicate'));
    expect(byId('organizer-apply')!.textContent).toBe('Apply Order & Save (5 pages)');
    answers.reorder_pages_mem = () => new Uint8Array([1, 2, 3]);
    click(byId('organizer-apply'));
    await settle();
    expect(callOf('reorder_pages_mem')!.args!.pageOrder).toEqual([1, 2, 2, 3, 3]);
    const tab = appStore.getState().getActiveTab()!;
    expect(tab.numPages).toBe(5);
    expect(tab.isDirty).toBe(true);
    expect(tab.annotations.map((a) => [a.id, a.page])).toEqual([
      ['m2', 2],
      ['m3', 4],
    ]);
    expect(toast()).toEqual({ message: 'Applied order for 5 page(s) (press Ctrl+S to save)', type: 'info' });
    expect(appStore.getState().activeModal).toBeNull();
  });
});
