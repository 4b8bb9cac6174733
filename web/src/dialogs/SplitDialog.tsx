import { useState } from 'react';
import { backendApi, pickFolder, withWorkingPdf } from '../backend';
import { appStore, useAppStore } from '../state';
import type { HostedDialogProps } from './hostTypes';
import { ModalFrame } from './ModalFrame';
import { runFileTool } from './runFileTool';
import './fileTools.css';

type SplitMode = 'range' | 'every_n';

export function SplitDialog({ openId, close, onOpenFilePath, onReloadActive, onFilesWritten }: HostedDialogProps) {
  const [mode, setMode] = useState<SplitMode>('range');
  const [text, setText] = useState('1-2');
  const pageCount = useAppStore((s) => s.tabs.find((t) => t.id === s.activeTabId)?.numPages ?? 0);
  if (openId !== 'split') return null;

  const chooseMode = (next: SplitMode) => {
    setMode(next);
    if (next === 'every_n') setText('1');
  };

  const split = async () => {
    const tab = appStore.getState().getActiveTab();
    if (!tab) return;
    const [chosenMode, rangeOrStep] = [mode, text];
    // A working copy carries unsaved work under a name of its own: the parts take the document's.
    const name = tab.fileName;
    await runFileTool(appStore, { onOpenFilePath, onReloadActive, onFilesWritten }, {
      pickOutput: pickFolder,
      busy: 'Splitting PDF...',
      command: (folder) => withWorkingPdf(tab, (input) => backendApi.splitPdf(input, folder, chosenMode, rangeOrStep, name)),
      success: (paths) => `Created ${paths.length} PDF file(s) in output folder!`,
      failure: 'Split failed: ',
      written: (paths) => paths,
    });
  };

  return (
    <ModalFrame title="Split / Extract Pages" onClose={close} testId="split-dialog">
      <div className="rz-ft-radios">
        <label>
          <input type="radio" name="rz-split-mode" checked={mode === 'range'} onChange={() => chooseMode('range')} data-testid="split-mode-range" />
          Extract Page Range
        </label>
        <label>
          <input
            type="radio"
            name="rz-split-mode"
            checked={mode === 'every_n'}
            onChange={() => chooseMode('every_n')}
            data-testid="split-mode-every"
          />
          Split Every N Pages
        </label>
      </div>
      <label className="rz-dialog-label" htmlFor="rz-split-text">
        {mode === 'range' ? `Page range (1..${pageCount}, e.g. 1-3, 5)` : 'Pages per output file (e.g. 2)'}
      </label>
      <input
        id="rz-split-text"
        className="rz-dialog-field rz-ft-wide"
        value={text}
        onChange={(e) => setText(e.target.value)}
        data-testid="split-text"
      />
      <div className="rz-dialog-footer">
        <button type="button" className="rz-button" onClick={close} data-testid="split-cancel">
          Cancel
        </button>
        <button type="button" className="rz-button rz-button-primary" onClick={split} data-testid="split-start">
          Choose Output Folder &amp; Split
        </button>
      </div>
    </ModalFrame>
  );
}
