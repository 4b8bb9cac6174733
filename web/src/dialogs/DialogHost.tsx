import { useCallback } from 'react';
import { useAppStore } from '../state';
import type { ModalId } from '../state/types';
import type { DialogHostHandlers, HostedDialog } from './hostTypes';
import { HOSTED_DIALOGS } from './registry';

/** The id a dialog is shown for, given the store's `activeModal` and whether a document is active. */
export function shownId(dialog: HostedDialog, activeModal: ModalId | null, hasDocument: boolean): ModalId | null {
  if (activeModal === null || !dialog.ids.includes(activeModal)) return null;
  return dialog.needsDocument && !hasDocument ? null : activeModal;
}

export interface DialogHostProps extends DialogHostHandlers {
  dialogs?: readonly HostedDialog[];
}

/**
 * Mounted once by the root. Shows at most one dialog, the one whose id the
 * store holds in `activeModal`; every dialog stays mounted so its fields carry
 * over from one opening to the next.
 */
export function DialogHost({ dialogs = HOSTED_DIALOGS, ...handlers }: DialogHostProps) {
  const activeModal = useAppStore((s) => s.activeModal);
  const hasDocument = useAppStore((s) => s.activeTabId !== null && s.tabs.some((t) => t.id === s.activeTabId));
  const setActiveModal = useAppStore((s) => s.setActiveModal);
  const close = useCallback(() => setActiveModal(null), [setActiveModal]);
  return (
    <>
      {dialogs.map((dialog) => {
        const Dialog = dialog.component;
        return (
          <Dialog key={dialog.ids[0]} openId={shownId(dialog, activeModal, hasDocument)} close={close} {...handlers} />
        );
      })}
    </>
  );
}
