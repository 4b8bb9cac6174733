import type { PDFDocumentProxy } from 'pdfjs-dist';
import { describe, expect, it, vi } from 'vitest';
import { documentGoneSignal, isDocumentGone, unlessAborted, whileDocumentLives } from '../../src/viewer/documentLife';
import { drawPage } from '../../src/viewer/pageRendering';
import { isRenderAborted } from '../../src/viewer/renderScheduler';

/**
 * A document as pdf.js behaves once destroyed: its loading task carries the
 * flag, and a page asked for after that is never answered.
 */
function fakeDocument() {
  const loadingTask = {
    destroyed: false,
    destroy: vi.fn(async function (this: { destroyed: boolean }) {
      this.destroyed = true;
    }),
  };
  const doc = {
    numPages: 3,
    loadingTask,
    destroy: () => loadingTask.destroy(),
    getPage: vi.fn(() => new Promise<never>(() => {})),
  };
  return doc as unknown as PDFDocumentProxy & { getPage: ReturnType<typeof vi.fn> };
}

describe('the end of a document', () => {
  it('is signalled by the document\'s own destroy and by its loading task\'s, also when it came before', async () => {
    const first = fakeDocument();
    const signal = documentGoneSignal(first);
    expect(signal.aborted).toBe(false);
    await first.destroy();
    expect(signal.aborted).toBe(true);

    const second = fakeDocument();
    documentGoneSignal(second);
    await second.loadingTask.destroy();
    expect(isDocumentGone(second)).toBe(true);

    const third = fakeDocument();
    await third.destroy();
    expect(isDocumentGone(third)).toBe(true);
  });

  it('ends work on the document that pdf.js would never answer', async () => {
    const doc = fakeDocument();
    const page = whileDocumentLives(doc, () => doc.getPage(2));
    void doc.destroy();
    await expect(page).rejects.toSatisfy(isRenderAborted);
    await expect(whileDocumentLives(doc, () => doc.getPage(1))).rejects.toSatisfy(isRenderAborted);
    expect(doc.getPage).toHaveBeenCalledTimes(1);
  });

  it('ends a drawing asked for on a destroyed document, and one whose document goes while it waits', async () => {
    const gone = fakeDocument();
    await gone.destroy();
    await expect(drawPage(gone, 1, 1, new AbortController().signal)).rejects.toSatisfy(isRenderAborted);

    const going = fakeDocument();
    const drawing = drawPage(going, 1, 1, new AbortController().signal);
    await Promise.resolve();
    void going.destroy();
    await expect(drawing).rejects.toSatisfy(isRenderAborted);
  });
});

describe('unlessAborted', () => {
  it('passes the work\'s own outcome on while no signal is aborted', async () => {
    const controller = new AbortController();
    await expect(unlessAborted(Promise.resolve('done'), [controller.signal])).resolves.toBe('done');
    await expect(unlessAborted(Promise.reject(new Error('bad page')), [controller.signal])).rejects.toThrow('bad page');
  });

  it('ends at the first abort of any signal, before or after the start', async () => {
    const early = new AbortController();
    early.abort();
    await expect(unlessAborted(new Promise(() => {}), [new AbortController().signal, early.signal])).rejects.toSatisfy(isRenderAborted);
    const late = new AbortController();
    const waiting = unlessAborted(new Promise(() => {}), [late.signal]);
    late.abort();
    await expect(waiting).rejects.toSatisfy(isRenderAborted);
  });
});
