import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { AnnotationItem } from '../../src/backend/records';
import { createRibbonJobs, mailtoAddress, measureMessage, redactCopies } from '../../src/header/ribbonActions';
import { createAppStore, type AppStore } from '../../src/state/store';
import { pdfInfo } from '../support/records';

describe('Measure', () => {
  const withSizes = (...sizes: Array<[number | null, number | null]>) => ({ ...pdfInfo('/d/a.pdf', sizes.length), pageDimensions: sizes });
  it.each([
    ['an A4 page', withSizes([595, 842]), 1, 'Page 1: 595 × 842 pt (209.9 × 297.0 mm)'],
    ['a US Letter page', withSizes([595, 842], [612, 792]), 2, 'Page 2: 612 × 792 pt (215.9 × 279.4 mm)'],
    ['a page beyond the list', withSizes([595, 842]), 2, 'Standard A4 page size (210 × 297 mm).'],
    ['a size that is not a number', withSizes([null, 842]), 1, 'Standard A4 page size (210 × 297 mm).'],
    ['no document information', null, 1, 'Standard A4 page size (210 × 297 mm).'],
  ])('on %s', (_label, metadata, page, text) => {
    expect(measureMessage(metadata, page)).toBe(text);
  });
});

it('the e-mail address encodes the name as a URI component', () => {
  expect(mailtoAddress("Q3 report & notes (final)'s.pdf")).toBe(
    "mailto:?subject=Q3%20report%20%26%20notes%20(final)'s.pdf&body=Attached%20PDF%20document%3A%20Q3%20report%20%26%20notes%20(final)'s.pdf",
  );
  expect(mailtoAddress('résumé.pdf')).toBe('mailto:?subject=r%C3%A9sum%C3%A9.pdf&body=Attached%20PDF%20document%3A%20r%C3%A9sum%C3%A9.pdf');
});

const mark = (id: string, page: number, kind: AnnotationItem['kind'] = 'redact', x = 0.1): AnnotationItem => ({
  id,
  page,
  kind,
  x,
  y: 0.2,
  width: 0.3,
  height: 0.05,
  color: '#000000',
});

it('Repeat Mark copies the newest redaction box of the page to every other page', () => {
  let n = 0;
  const newId = () => `c${++n}`;
  const marks = [mark('old', 2, 'redact', 0.1), mark('hl', 2, 'highlight'), mark('new', 2, 'redact', 0.5), mark('p1', 1)];
  expect(redactCopies(marks, 2, 4, newId)).toEqual([
    { ...mark('new', 2, 'redact', 0.5), id: 'c1', page: 1 },
    { ...mark('new', 2, 'redact', 0.5), id: 'c2', page: 3 },
    { ...mark('new', 2, 'redact', 0.5), id: 'c3', page: 4 },
  ]);
  expect(redactCopies(marks, 3, 4, newId)).toBeNull();
  expect(redactCopies(marks, 1, 1, newId)).toEqual([]);
});

describe('the jobs on the store', () => {
  let store: AppStore;
  let deps: Parameters<typeof createRibbonJobs>[0];
  let voiceOn: boolean;
  let speech: { cancel: ReturnType<typeof vi.fn>; speak: ReturnType<typeof vi.fn> };
  const state = () => store.getState();
  const toast = () => state().toast;
  const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

  function open(pages: number, text: string[] = []) {
    state().openTab('/d/a.pdf', 'a.pdf', new Uint8Array([1]), pdfInfo('/d/a.pdf', pages));
    (deps.readPageTexts as ReturnType<typeof vi.fn>).mockResolvedValue(
      text.map((t, i) => ({ pageNumber: i + 1, text: t, rows: [] })),
    );
  }

  beforeEach(() => {
    let ids = 0;
    store = createAppStore({ storage: null, newId: () => `tab-${++ids}` });
    voiceOn = false;
    speech = { cancel: vi.fn(), speak: vi.fn() };
    deps = {
      store,
      readPageTexts: vi.fn(),
      speech: () => speech as unknown as SpeechSynthesis,
      utterance: (text) => ({ text }) as SpeechSynthesisUtterance,
      clipboard: () => null,
      openMailto: vi.fn(),
      openExternalLink: vi.fn(async () => undefined),
      userGuideAddress: 'https://example.test/guide',
      appVersion: '0.1.4',
      newId: () => `m${++ids}`,
      voice: { isOn: () => voiceOn, set: (on) => void (voiceOn = on) },
    };
  });

  it('Repeat Mark adds every copy as one step and counts them', () => {
    open(5);
    const jobs = createRibbonJobs(deps);
    state().addAnnotation(mark('first', 1, 'highlight'));
    jobs.repeatMark();
    expect(toast()).toEqual({ message: 'Create at least 1 Mark Redact box on this page first.', type: 'info' });
    state().addAnnotation(mark('box', 1));
    jobs.repeatMark();
    expect(state().getActiveTab()!.annotations.map((a) => a.page)).toEqual([1, 1, 2, 3, 4, 5]);
    expect(toast()).toEqual({ message: 'Duplicated Redact box to 4 other page(s)! Press Apply Redactions or Ctrl+S.', type: 'success' });
    state().undo();
    expect(state().getActiveTab()!.annotations.map((a) => a.id)).toEqual(['first', 'box']);
    state().undo();
    expect(state().getActiveTab()!.annotations.map((a) => a.id)).toEqual(['first']);
  });

  it('shows the clipboard toast only once the write is done, and the failure when it is refused', async () => {
    open(1);
    state().addAnnotation(mark('a', 1));
    let finish!: () => void;
    const writeText = vi.fn((_text: string) => new Promise<void>((resolve) => (finish = resolve)));
    deps.clipboard = () => ({ writeText });
    const jobs = createRibbonJobs(deps);
    jobs.sharePath();
    await flush();
    expect(writeText).toHaveBeenCalledWith('/d/a.pdf');
    expect(toast()).toBeNull();
    finish();
    await flush();
    expect(toast()).toEqual({ message: 'PDF file path copied to clipboard!', type: 'success' });

    writeText.mockImplementationOnce(() => Promise.reject(new DOMException('Write permission denied.', 'NotAllowedError')));
    jobs.copyAnnotations();
    await flush();
    expect(toast()).toEqual({ message: 'Copy to clipboard failed: Write permission denied.', type: 'error' });
    writeText.mockResolvedValueOnce(undefined);
    jobs.copyFormData();
    await flush();
    expect(JSON.parse(writeText.mock.calls.at(-1)![0])).toEqual([mark('a', 1)]);
    expect(writeText.mock.calls.at(-1)![0]).toContain('\n  {');
    expect(toast()!.message).toBe('Form data copied to clipboard (JSON).');
  });

  it('Voice Over reads the current page, stops on the second press, and says why it cannot read', async () => {
    open(2, ['First page', '   ']);
    const jobs = createRibbonJobs(deps);
    jobs.toggleVoiceOver();
    await flush();
    expect(speech.speak).toHaveBeenCalledWith(expect.objectContaining({ text: 'First page' }));
    expect(voiceOn).toBe(true);
    expect(toast()!.message).toBe('Reading page 1 aloud...');
    jobs.toggleVoiceOver();
    expect(voiceOn).toBe(false);
    expect(toast()!.message).toBe('Voice Over stopped.');

    state().setCurrentPage(2);
    jobs.toggleVoiceOver();
    await flush();
    expect(toast()!.message).toBe('No readable text found on page 2 (try running OCR first).');

    (deps.readPageTexts as ReturnType<typeof vi.fn>).mockRejectedValueOnce(new Error('Invalid PDF structure.'));
    jobs.toggleVoiceOver();
    await flush();
    expect(toast()).toEqual({ message: 'Voice Over failed: Invalid PDF structure.', type: 'error' });
    expect(voiceOn).toBe(false);
  });

  it('the end of a cancelled reading does not clear the flag of the one that replaced it', async () => {
    open(1, ['Words']);
    const spoken: SpeechSynthesisUtterance[] = [];
    speech.speak.mockImplementation((u: SpeechSynthesisUtterance) => spoken.push(u));
    const jobs = createRibbonJobs(deps);
    jobs.toggleVoiceOver();
    jobs.toggleVoiceOver();
    await flush();
    expect(spoken).toHaveLength(2);
    spoken[0].onend!({} as SpeechSynthesisEvent);
    expect(voiceOn).toBe(true);
    spoken[1].onend!({} as SpeechSynthesisEvent);
    expect(voiceOn).toBe(false);
  });

  it('without speech synthesis says so', async () => {
    open(1, ['Words']);
    deps.speech = () => null;
    createRibbonJobs(deps).toggleVoiceOver();
    await flush();
    expect(toast()).toEqual({ message: 'Speech synthesis is not available on this system.', type: 'error' });
  });

  it('Reset asks, then clears the page in one step', async () => {
    open(2);
    state().addAnnotations([mark('a', 1), mark('b', 1), mark('c', 2)]);
    createRibbonJobs(deps).resetPage();
    expect(state().dialog).toMatchObject({
      title: 'Reset Form Fields & Annotations?',
      message: 'This will clear all form fields and annotations on page 1. You can still undo this action with Ctrl+Z.',
      variant: 'danger',
      confirmLabel: 'Reset Page',
    });
    await state().dialog!.onConfirm!();
    expect(state().getActiveTab()!.annotations.map((a) => a.id)).toEqual(['c']);
    expect(toast()!.message).toBe('Form fields on this page have been reset.');
    state().undo();
    expect(state().getActiveTab()!.annotations.map((a) => a.id)).toEqual(['a', 'b', 'c']);
  });

  it('Email hands the address over; the user guide reports a failure to open it', async () => {
    open(1);
    const jobs = createRibbonJobs(deps);
    jobs.emailAttachment();
    expect(deps.openMailto).toHaveBeenCalledWith(mailtoAddress('a.pdf'));
    deps.openExternalLink = vi.fn(async () => {
      throw 'Failed to open link: no browser';
    });
    createRibbonJobs(deps).openUserGuide();
    await flush();
    expect(toast()).toEqual({ message: 'Gagal membuka User Guide: Failed to open link: no browser', type: 'error' });
  });
});
