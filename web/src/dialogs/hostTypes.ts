import type { ComponentType } from 'react';
import type { ModalId } from '../state/types';

/** What the root hands every dialog: its document handlers and the thumbnails. */
export interface DialogHostHandlers {
  /** Reads the file and makes the active tab stand for it (fresh history, no marks). Rejects on failure. */
  onReloadActive: (path: string) => Promise<void>;
  /** Opens the file in a tab; shows its own busy message and failure toast. */
  onOpenFilePath: (path: string) => Promise<void>;
  /** A tool wrote these PDFs: open tabs of them show the new pages (or say why not). */
  onFilesWritten?: (paths: string[]) => Promise<void>;
  /** Page number to a small JPEG data URL, for the page pickers of some dialogs. */
  thumbnails?: Readonly<Record<number, string>>;
}

export interface HostedDialogProps extends DialogHostHandlers {
  /** Which of the dialog's ids is shown; null while it is closed. */
  openId: ModalId | null;
  /** Sets `activeModal` back to none; the dialog keeps its fields. */
  close: () => void;
}

/**
 * One dialog of the host. It stays mounted for the life of the page, so its
 * fields (and a run it started) outlive closing it; it draws nothing while
 * `openId` is null.
 */
export interface HostedDialog {
  ids: readonly ModalId[];
  /** Shown only while a document is active; the id stays set meanwhile. */
  needsDocument: boolean;
  component: ComponentType<HostedDialogProps>;
}
