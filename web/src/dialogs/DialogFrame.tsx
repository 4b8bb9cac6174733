// The one frame every dialog stands in: a backdrop that takes the pointer, a
// centred panel with a title bar and a close button, and a body that scrolls.
// Variants differ only in the backdrop's shade and the panel's size.
import { useId, useRef } from 'react';
import type { MouseEvent, ReactNode } from 'react';
import { X } from 'lucide-react';
import { handleDialogKeyDown, useDialogFocus } from './dialogFocus';
import './dialogs.css';

export type DialogLook = 'fileTool' | 'tool' | 'toolWide' | 'compare';

export interface DialogFrameProps {
  title: ReactNode;
  look: DialogLook;
  onClose: () => void;
  /** Shown before the title. */
  icon?: ReactNode;
  closeDisabled?: boolean;
  /** Set on the panel, so tests can find one dialog among several. */
  testId?: string;
  children: ReactNode;
}

// A press on the backdrop neither closes the dialog nor takes the focus out of it.
function keepFocus(event: MouseEvent) {
  if (event.target === event.currentTarget) event.preventDefault();
}

export function DialogFrame({ title, look, onClose, icon, closeDisabled, testId, children }: DialogFrameProps) {
  const panelRef = useRef<HTMLDivElement>(null);
  const titleId = useId();
  useDialogFocus(panelRef);
  return (
    <div className={`rz-dialog-backdrop rz-look-${look}`} onMouseDown={keepFocus}>
      <div
        ref={panelRef}
        className={`rz-dialog-panel rz-dialog-frame rz-look-${look}`}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        tabIndex={-1}
        data-testid={testId}
        onKeyDown={handleDialogKeyDown}
      >
        <div className="rz-dialog-titlebar">
          {icon}
          <span id={titleId} className="rz-dialog-title">
            {title}
          </span>
          <button
            type="button"
            className="rz-icon-button rz-dialog-close"
            aria-label="Close"
            title="Close"
            disabled={closeDisabled}
            onClick={onClose}
            data-testid="dialog-close"
          >
            <X size={16} />
          </button>
        </div>
        <div className="rz-dialog-body" data-dialog-body="">
          {children}
        </div>
      </div>
    </div>
  );
}
