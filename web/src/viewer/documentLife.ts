// pdf.js never settles a call made on a document that was destroyed under it
// (its worker has already forgotten the document), so every piece of work on
// a document races the document's end and the caller's own cancellation.
import type { PDFDocumentProxy } from 'pdfjs-dist';
import { RenderAbortedError } from './renderScheduler';

const endings = new WeakMap<object, AbortController>();

/**
 * Aborted once the document is destroyed, by whichever of its handles (the
 * document or its loading task) and also when that happened before this call.
 */
export function documentGoneSignal(doc: PDFDocumentProxy): AbortSignal {
  const task = doc.loadingTask;
  let ending = endings.get(task);
  if (!ending) {
    const controller = new AbortController();
    ending = controller;
    endings.set(task, controller);
    if (task.destroyed) {
      controller.abort();
    } else {
      // The document's own destroy goes through its loading task.
      const destroy = task.destroy.bind(task);
      task.destroy = () => {
        controller.abort();
        return destroy();
      };
    }
  }
  return ending.signal;
}

export function isDocumentGone(doc: PDFDocumentProxy): boolean {
  return documentGoneSignal(doc).aborted;
}

/**
 * `work`'s outcome, or a `RenderAbortedError` as soon as one of the signals is
 * aborted, whichever comes first; a late outcome of `work` is dropped.
 */
export function unlessAborted<T>(work: Promise<T>, signals: readonly AbortSignal[]): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    if (signals.some((signal) => signal.aborted)) {
      work.catch(() => undefined);
      reject(new RenderAbortedError());
      return;
    }
    const onAbort = () => {
      detach();
      work.catch(() => undefined);
      reject(new RenderAbortedError());
    };
    const detach = () => signals.forEach((signal) => signal.removeEventListener('abort', onAbort));
    signals.forEach((signal) => signal.addEventListener('abort', onAbort, { once: true }));
    work.then(
      (value) => {
        detach();
        resolve(value);
      },
      (error) => {
        detach();
        reject(error);
      },
    );
  });
}

/** `work` on `doc`, ended when the document goes (and when `signal`, if given, is aborted). */
export function whileDocumentLives<T>(doc: PDFDocumentProxy, work: () => Promise<T>, signal?: AbortSignal): Promise<T> {
  const gone = documentGoneSignal(doc);
  const signals = signal ? [gone, signal] : [gone];
  if (signals.some((s) => s.aborted)) return Promise.reject(new RenderAbortedError());
  let started: Promise<T>;
  try {
    started = work();
  } catch (error) {
    return Promise.reject(error);
  }
  return unlessAborted(started, signals);
}
