import { useEffect, useRef, useState } from 'react';
import { errorText } from '../shared/errorText';
import { appStore } from '../state';
import { readPageTexts } from '../text/pageText';
import { joinPageTexts, shownText } from './extractedText';
import type { HostedDialogProps } from './hostTypes';
import { ModalFrame } from './ModalFrame';
import './fileTools.css';

export function ExtractTextDialog({ openId, close }: HostedDialogProps) {
  const open = openId === 'extractText';
  const [pages, setPages] = useState<string[]>([]);
  // Only the latest extraction may replace the list.
  const latest = useRef(0);

  useEffect(() => {
    if (!open) return;
    const tab = appStore.getState().getActiveTab();
    if (!tab) return;
    const run = ++latest.current;
    const state = appStore.getState();
    state.setBusy('Extracting text from PDF...');
    // The text of the document as it is in memory: page edits count, marks do not.
    readPageTexts(tab.pdfBytes)
      .then((records) => {
        if (run === latest.current) setPages(records.map((record) => record.text));
      })
      .catch((error) => appStore.getState().showToast(`Extract failed: ${errorText(error)}`, 'error'))
      .finally(() => appStore.getState().setBusy(null));
  }, [open]);

  if (!open) return null;

  const copyAll = async () => {
    try {
      await navigator.clipboard.writeText(joinPageTexts(pages));
      appStore.getState().showToast('Copied extracted text to clipboard!', 'success');
    } catch (error) {
      appStore.getState().showToast(`Copy to clipboard failed: ${errorText(error)}`, 'error');
    }
  };

  return (
    <ModalFrame title="Extracted Text of the Document" onClose={close} testId="extract-text-dialog">
      <textarea className="rz-dialog-field rz-ft-wide rz-mono rz-ft-textarea" rows={14} readOnly value={shownText(pages)} data-testid="extract-text" />
      <div className="rz-dialog-footer">
        <button type="button" className="rz-button" onClick={close} data-testid="extract-close">
          Close
        </button>
        <button type="button" className="rz-button rz-button-primary" onClick={copyAll} data-testid="extract-copy">
          Copy All
        </button>
      </div>
    </ModalFrame>
  );
}
