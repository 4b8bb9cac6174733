// The ribbon buttons that do a small job of their own: reading the page
// aloud, the page size, repeating a redaction box on every page, copying to
// the clipboard, e-mail, resetting a page's marks, and the Help tab.
import type { AnnotationItem, PdfInfoResult } from '../backend/records';
import { errorText } from '../shared/errorText';
import type { AppStore } from '../state/store';
import type { PageText } from '../text/pageText';
import type { RibbonJobs } from './ribbonTabs';

export const MM_PER_POINT = 0.352778;

/** The toast of Measure for page `page` (1-based). */
export function measureMessage(metadata: PdfInfoResult | null, page: number): string {
  const pair = metadata?.pageDimensions?.[page - 1];
  const [width, height] = pair ?? [null, null];
  if (typeof width !== 'number' || typeof height !== 'number') return 'Standard A4 page size (210 × 297 mm).';
  const mm = (points: number) => (points * MM_PER_POINT).toFixed(1);
  return `Page ${page}: ${Math.round(width)} × ${Math.round(height)} pt (${mm(width)} × ${mm(height)} mm)`;
}

/** The address that starts an e-mail about the document (the file itself is not attached). */
export function mailtoAddress(fileName: string): string {
  const subject = encodeURIComponent(fileName);
  const body = encodeURIComponent(`Attached PDF document: ${fileName}`);
  return `mailto:?subject=${subject}&body=${body}`;
}

/**
 * Copies of the newest redaction box of `page` on every other page, in page
 * order; null when the page has none.
 */
export function redactCopies(
  annotations: readonly AnnotationItem[],
  page: number,
  numPages: number,
  newId: () => string,
): AnnotationItem[] | null {
  const last = [...annotations].reverse().find((mark) => mark.kind === 'redact' && mark.page === page);
  if (!last) return null;
  const copies: AnnotationItem[] = [];
  for (let other = 1; other <= numPages; other++) {
    if (other !== page) copies.push({ ...last, id: newId(), page: other });
  }
  return copies;
}

export interface ClipboardWriter {
  writeText(text: string): Promise<void>;
}

export interface RibbonJobDeps {
  store: AppStore;
  readPageTexts(bytes: Uint8Array): Promise<PageText[]>;
  /** The web view's speech synthesis, or null where there is none. */
  speech(): SpeechSynthesis | null;
  utterance(text: string): SpeechSynthesisUtterance;
  clipboard(): ClipboardWriter | null;
  /** Hands a mailto: address to the system's mail program. */
  openMailto(address: string): void;
  openExternalLink(url: string): Promise<void>;
  userGuideAddress: string;
  appVersion: string;
  newId(): string;
  /** The header's Voice Over flag. */
  voice: { isOn(): boolean; set(on: boolean): void };
}

export function createRibbonJobs(deps: RibbonJobDeps): RibbonJobs {
  const { store } = deps;
  const state = () => store.getState();
  const toast = (message: string, type: 'info' | 'success' | 'error' = 'info') => state().showToast(message, type);
  /** The utterance now spoken; the end of an older one (cancelled) must not clear the flag. */
  let speaking: SpeechSynthesisUtterance | null = null;

  /** The toast follows the write: a clipboard that refuses says so. */
  async function copy(text: string, success: string): Promise<void> {
    try {
      const clipboard = deps.clipboard();
      if (!clipboard) throw new Error('The clipboard is not available');
      await clipboard.writeText(text);
      toast(success, 'success');
    } catch (error) {
      toast('Copy to clipboard failed: ' + errorText(error), 'error');
    }
  }

  const marksJson = (marks: readonly AnnotationItem[]) => JSON.stringify(marks, null, 2);

  async function toggleVoiceOver(): Promise<void> {
    const tab = state().getActiveTab();
    if (!tab) return;
    const speech = deps.speech();
    if (deps.voice.isOn() && speech) {
      speaking = null;
      speech.cancel();
      deps.voice.set(false);
      toast('Voice Over stopped.');
      return;
    }
    const page = tab.currentPage;
    try {
      const pages = await deps.readPageTexts(tab.pdfBytes);
      const text = pages[page - 1]?.text.trim() ?? '';
      if (!text) {
        toast(`No readable text found on page ${page} (try running OCR first).`);
        return;
      }
      if (!speech) {
        toast('Speech synthesis is not available on this system.', 'error');
        return;
      }
      speech.cancel();
      const utterance = deps.utterance(text);
      const finished = () => {
        if (speaking !== utterance) return;
        speaking = null;
        deps.voice.set(false);
      };
      utterance.onend = finished;
      utterance.onerror = finished;
      speaking = utterance;
      deps.voice.set(true);
      speech.speak(utterance);
      toast(`Reading page ${page} aloud...`);
    } catch (error) {
      toast('Voice Over failed: ' + errorText(error), 'error');
    }
  }

  return {
    toggleVoiceOver: () => void toggleVoiceOver(),

    measure() {
      const tab = state().getActiveTab();
      if (tab) toast(measureMessage(tab.metadata, tab.currentPage));
    },

    repeatMark() {
      const tab = state().getActiveTab();
      if (!tab) return;
      const copies = redactCopies(tab.annotations, tab.currentPage, tab.numPages, deps.newId);
      if (!copies) {
        toast('Create at least 1 Mark Redact box on this page first.');
        return;
      }
      // All copies are one step: one Ctrl+Z takes them all back.
      state().addAnnotations(copies);
      toast(`Duplicated Redact box to ${copies.length} other page(s)! Press Apply Redactions or Ctrl+S.`, 'success');
    },

    copyAnnotations() {
      const tab = state().getActiveTab();
      if (tab) {
        void copy(marksJson(tab.annotations), `Copied ${tab.annotations.length} annotation(s) to clipboard (JSON).`);
      }
    },

    copyFormData() {
      const tab = state().getActiveTab();
      if (tab) void copy(marksJson(tab.annotations), 'Form data copied to clipboard (JSON).');
    },

    sharePath() {
      const tab = state().getActiveTab();
      if (tab) void copy(tab.filePath, 'PDF file path copied to clipboard!');
    },

    emailAttachment() {
      const tab = state().getActiveTab();
      if (tab) deps.openMailto(mailtoAddress(tab.fileName));
    },

    resetPage() {
      const tab = state().getActiveTab();
      if (!tab) return;
      const page = tab.currentPage;
      state().openDialog({
        title: 'Reset Form Fields & Annotations?',
        message: `This will clear all form fields and annotations on page ${page}. You can still undo this action with Ctrl+Z.`,
        variant: 'danger',
        confirmLabel: 'Reset Page',
        onConfirm: () => {
          state().clearPageAnnotations(page);
          toast('Form fields on this page have been reset.');
        },
      });
    },

    openUserGuide() {
      deps.openExternalLink(deps.userGuideAddress).catch((error: unknown) => {
        toast('Gagal membuka User Guide: ' + errorText(error), 'error');
      });
    },

    productTour() {
      toast(
        'Tour: Home for everyday tools, Convert for exports, Review for markup, Page Layout for pages, Forms for fields and Protect for security. All processing happens natively inside RovoziRov.',
      );
    },

    about() {
      state().openDialog({
        title: 'About RovoziRov',
        message: `RovoziRov v${deps.appVersion}\n\nA lightweight desktop PDF suite for viewing, marking up, organising and converting PDF documents.`,
        variant: 'info',
        hideCancel: true,
        confirmLabel: 'Close',
      });
    },
  };
}
