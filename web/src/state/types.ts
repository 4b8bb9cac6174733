// The records the application store holds. Documents, marks and history live
// only in memory; see settings.ts for what is kept between runs.
import type { FileVersion } from '../backend/files';
import type { AnnotationItem, PdfInfoResult } from '../backend/records';

export type ToolId =
  | 'select'
  | 'hand'
  | 'text'
  | 'note'
  | 'textfield'
  | 'stamp'
  | 'checkmark'
  | 'cross'
  | 'checkbox'
  | 'date'
  | 'signature'
  | 'image'
  | 'ink'
  | 'highlight'
  | 'underline'
  | 'strikethrough'
  | 'rect'
  | 'ellipse'
  | 'redact';

export type ModalId =
  | 'merge'
  | 'split'
  | 'watermark'
  | 'headerFooter'
  | 'crop'
  | 'metadata'
  | 'decrypt'
  | 'extractText'
  | 'signaturePad'
  | 'ocr'
  | 'pageOrganizer'
  | 'encrypt'
  | 'batchExportImages'
  | 'searchRedact'
  | 'redactPages'
  | 'compare'
  | 'compress'
  | 'convertWord'
  | 'convertExcel'
  | 'convertPpt';

export type RibbonTabId =
  | 'home'
  | 'convert'
  | 'review'
  | 'page'
  | 'forms'
  | 'share'
  | 'erase'
  | 'protect'
  | 'customize'
  | 'accessibility'
  | 'help'
  | 'format';

export type ViewMode = 'single' | 'continuous' | 'facing' | 'facingContinuous';

export type TextAlign = 'left' | 'center' | 'right';

export type SidebarMode = 'thumbnails' | 'search' | 'bookmarks' | 'annotations' | 'security' | 'none';

/** A snapshot of a tab's document taken after a change. */
export interface HistoryEntry {
  /** Shared with neighbouring entries, never copied. */
  pdfBytes: Uint8Array;
  numPages: number;
  currentPage: number;
  annotations: AnnotationItem[];
}

export interface DocumentTab {
  id: string;
  filePath: string;
  fileName: string;
  /** Replaced, never changed in place. */
  pdfBytes: Uint8Array;
  /** Read from the saved file; null when not read. */
  metadata: PdfInfoResult | null;
  /**
   * The file the tab stands for, as it was on disk when last read or
   * written: its resolved path tells one file however its path is written,
   * its version tells whether someone wrote it since. Null when not known.
   */
  fileVersion: FileVersion | null;
  currentPage: number;
  numPages: number;
  zoom: number;
  annotations: AnnotationItem[];
  /** True exactly when `historyIndex` is not `savedHistoryIndex` (or a gesture is under way). */
  isDirty: boolean;
  searchQuery: string;
  /** Raised whenever `pdfBytes` is replaced, so viewers reload. */
  revision: number;
  history: HistoryEntry[];
  historyIndex: number;
  /**
   * The history entry that holds the state last opened, reloaded or saved;
   * null once that entry has been trimmed away or discarded, and for a
   * document that was opened unsaved.
   */
  savedHistoryIndex: number | null;
  /**
   * The bytes were never written to `filePath` (an OCR result): its first save
   * asks where, so that a file of that name is never replaced unasked.
   */
  neverSaved: boolean;
}

export type DialogVariant = 'warning' | 'danger' | 'info';

export interface DialogRequest {
  title: string;
  message: string;
  details?: string[];
  variant?: DialogVariant;
  confirmLabel?: string;
  cancelLabel?: string;
  secondaryLabel?: string;
  hideCancel?: boolean;
  onConfirm?: () => void | Promise<void>;
  onSecondary?: () => void | Promise<void>;
}

export type ToastType = 'info' | 'success' | 'error';

export interface ToastMessage {
  message: string;
  type: ToastType;
}

export interface SavedSignature {
  id: string;
  label: string;
  /** A PNG data URL. */
  dataUrl: string;
}

export interface DropInsertHint {
  tabId: string;
  page: number;
  position: 'before' | 'replace' | 'after';
}

/**
 * Where a page dropped on another open document goes: inserted at position
 * `page`, or in place of page `page`; `copyOnly` keeps it in the source too.
 */
export interface PageDropOption {
  mode?: 'insert' | 'replace';
  page: number;
  copyOnly?: boolean;
}

/** Where each page goes after a page edit: its new number, or null when it is gone. */
export type PageRemap = (page: number) => number | null;

/**
 * What a page edit does to one mark: the mark as it now stands (a new page,
 * and for a turned page a turned box), or null when its page is gone.
 */
export type MarkRemap = (mark: AnnotationItem) => AnnotationItem | null;
