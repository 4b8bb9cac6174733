import type { ReactNode } from 'react';
import { DialogFrame } from './DialogFrame';

export interface ModalFrameProps {
  title: ReactNode;
  onClose: () => void;
  testId?: string;
  children: ReactNode;
}

/** The frame of the file tool dialogs (merge, split, watermark, metadata and their kin). */
export function ModalFrame({ title, onClose, testId, children }: ModalFrameProps) {
  return (
    <DialogFrame title={title} look="fileTool" onClose={onClose} testId={testId}>
      {children}
    </DialogFrame>
  );
}
