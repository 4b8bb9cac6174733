import { useEffect, useState } from 'react';
import { backendApi } from '../backend';
import { proposeFileName } from '../shared/fileNames';
import { appStore } from '../state';
import { pickPdfOutput } from './documentTool';
import type { HostedDialogProps } from './hostTypes';
import { ModalFrame } from './ModalFrame';
import { runFileTool } from './runFileTool';
import { discardBeforeUnlock } from './unlock';
import './fileTools.css';

export function UnlockDialog({ openId, close, onOpenFilePath, onReloadActive }: HostedDialogProps) {
  const open = openId === 'decrypt';
  const [password, setPassword] = useState('');

  useEffect(() => {
    if (open) setPassword('');
  }, [open]);

  if (!open) return null;

  const unlock = () => {
    const tab = appStore.getState().getActiveTab();
    if (!tab) return;
    const typed = password;
    // The unlock reads the file as saved: it never sees the tab's unsaved work.
    const run = async () => {
      await runFileTool(appStore, { onOpenFilePath, onReloadActive }, {
        pickOutput: () => pickPdfOutput(proposeFileName(tab.fileName, '_unlocked.pdf')),
        busy: 'Unlocking PDF...',
        command: (output) => backendApi.decryptPdf(tab.filePath, output, typed),
        success: () => 'Unlocked PDF saved!',
        failure: 'Unlock failed: ',
        onSuccess: () => setPassword(''),
        then: 'reload',
      });
    };
    const question = discardBeforeUnlock(tab);
    if (question) appStore.getState().openDialog({ ...question, onConfirm: run });
    else void run();
  };

  return (
    <ModalFrame title="Unlock / Remove PDF Password" onClose={close} testId="unlock-dialog">
      <label className="rz-dialog-label" htmlFor="rz-unlock-password">
        Document Password
      </label>
      <input
        id="rz-unlock-password"
        type="password"
        className="rz-dialog-field rz-ft-wide"
        placeholder="Enter PDF password"
        value={password}
        onChange={(e) => setPassword(e.target.value)}
        data-testid="unlock-password"
      />
      <div className="rz-dialog-footer">
        <button type="button" className="rz-button" onClick={close} data-testid="unlock-cancel">
          Cancel
        </button>
        <button type="button" className="rz-button rz-button-primary" onClick={unlock} data-testid="unlock-start">
          Unlock &amp; Save
        </button>
      </div>
    </ModalFrame>
  );
}
