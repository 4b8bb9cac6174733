import type { ReactNode } from 'react';
import { DialogFrame } from './DialogFrame';

export interface ToolDialogFrameProps {
  title: ReactNode;
  wide?: boolean;
  onClose: () => void;
  icon?: ReactNode;
  closeDisabled?: boolean;
  testId?: string;
  children: ReactNode;
}

/** The frame of the OCR, organizer, encrypt, page image, redaction and convert dialogs. */
export function ToolDialogFrame({ title, wide, onClose, icon, closeDisabled, testId, children }: ToolDialogFrameProps) {
  return (
    <DialogFrame
      title={title}
      look={wide ? 'toolWide' : 'tool'}
      onClose={onClose}
      icon={icon}
      closeDisabled={closeDisabled}
      testId={testId}
    >
      {children}
    </DialogFrame>
  );
}
