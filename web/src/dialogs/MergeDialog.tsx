import { useState } from 'react';
import { ArrowDown, ArrowUp, FilePlus2, Files, X } from 'lucide-react';
import { backendApi, pickSavePath, pickSupportedFiles } from '../backend';
import { fileNameOfPath } from '../shared/fileNames';
import { appStore, useAppStore } from '../state';
import type { HostedDialogProps } from './hostTypes';
import {
  combineBusyMessage,
  combineButtonLabel,
  combineMode,
  defaultCombinedName,
  fileBadge,
  moveEntry,
  openTabPathsToAdd,
} from './mergeList';
import { ModalFrame } from './ModalFrame';
import { runFileTool } from './runFileTool';
import './fileTools.css';

export function MergeDialog({ openId, close, onOpenFilePath, onReloadActive }: HostedDialogProps) {
  const [list, setList] = useState<string[]>([]);
  const tabCount = useAppStore((s) => s.tabs.length);
  if (openId !== 'merge') return null;

  const addFiles = async () => {
    const paths = await pickSupportedFiles(true).catch(() => null);
    if (paths) setList((current) => [...current, ...paths]);
  };

  const addOpenTabs = () => {
    const added = openTabPathsToAdd(
      appStore.getState().tabs.map((tab) => tab.filePath),
      list,
    );
    if (added === null) appStore.getState().showToast('No saved PDF files are currently open.', 'info');
    else setList([...list, ...added]);
  };

  const combine = async () => {
    const state = appStore.getState();
    if (list.length === 0) {
      state.showToast('Select at least 1 file to convert or combine into PDF.', 'error');
      return;
    }
    const mode = combineMode(list);
    if (mode === 'merge' && list.length < 2) {
      state.showToast('Select at least 2 PDF files to merge, or add non-PDF files to convert.', 'info');
      return;
    }
    const inputs = [...list];
    await runFileTool(appStore, { onOpenFilePath, onReloadActive }, {
      pickOutput: () => pickSavePath(defaultCombinedName(inputs), 'PDF', ['pdf']),
      busy: combineBusyMessage(mode, inputs.length),
      command: (output) =>
        mode === 'merge' ? backendApi.mergePdfs(inputs, output) : backendApi.combineAnyFilesToPdf(inputs, output),
      success: (pages) => `Created PDF (${pages} page(s)) from ${inputs.length} file(s)!`,
      failure: 'Combine / Convert failed: ',
      onSuccess: () => setList([]),
      then: 'open',
    });
  };

  return (
    <ModalFrame title="Combine & Convert Files to PDF" onClose={close} testId="merge-dialog">
      <p className="rz-ft-intro">
        Combine or convert multiple file formats into a single PDF:{' '}
        <span className="rz-ft-dim">
          PDF, Word (.docx/.doc), Excel (.xlsx/.xls/.csv), PowerPoint (.pptx/.ppt), Images (.png/.jpg/.webp/.bmp), HTML, &amp; Text.
        </span>
      </p>
      <div className="rz-dialog-row">
        <button type="button" className="rz-button rz-ft-icon-label" onClick={addFiles} data-testid="merge-add-files">
          <FilePlus2 size={14} /> Add Files (All Formats)
        </button>
        {tabCount > 0 && (
          <button type="button" className="rz-button rz-ft-icon-label" onClick={addOpenTabs} data-testid="merge-add-tabs">
            <Files size={14} /> Add Open Tabs ({tabCount})
          </button>
        )}
        {list.length > 0 && (
          <button type="button" className="rz-button rz-ft-link" onClick={() => setList([])} data-testid="merge-clear">
            Clear list
          </button>
        )}
      </div>
      {list.length === 0 ? (
        <div className="rz-ft-empty" data-testid="merge-empty">
          No files added yet. Click “Add Files” to choose PDF, Word, Excel, PowerPoint, Images, HTML, or Text.
        </div>
      ) : (
        <ol className="rz-ft-list" data-testid="merge-list">
          {list.map((path, index) => {
            const badge = fileBadge(path);
            return (
              <li key={`${index}:${path}`} className="rz-ft-list-row" data-testid="merge-row">
                <span className="rz-ft-position">{index + 1}.</span>
                <span className={`rz-badge rz-ft-badge rz-ft-badge-${badge.family}`}>{badge.label}</span>
                <span className="rz-ft-file-name" title={path}>
                  {fileNameOfPath(path)}
                </span>
                <button
                  type="button"
                  className="rz-icon-button"
                  aria-label="Move up"
                  disabled={index === 0}
                  onClick={() => setList(moveEntry(list, index, -1))}
                  data-testid={`merge-up-${index}`}
                >
                  <ArrowUp size={14} />
                </button>
                <button
                  type="button"
                  className="rz-icon-button"
                  aria-label="Move down"
                  disabled={index === list.length - 1}
                  onClick={() => setList(moveEntry(list, index, 1))}
                  data-testid={`merge-down-${index}`}
                >
                  <ArrowDown size={14} />
                </button>
                <button
                  type="button"
                  className="rz-icon-button rz-ft-remove"
                  aria-label="Remove"
                  onClick={() => setList(list.filter((_, i) => i !== index))}
                  data-testid={`merge-remove-${index}`}
                >
                  <X size={14} />
                </button>
              </li>
            );
          })}
        </ol>
      )}
      <div className="rz-dialog-footer">
        <button type="button" className="rz-button" onClick={close} data-testid="merge-cancel">
          Cancel
        </button>
        <button
          type="button"
          className="rz-button rz-button-primary"
          disabled={list.length === 0}
          onClick={combine}
          data-testid="merge-start"
        >
          {combineButtonLabel(list.length)}
        </button>
      </div>
    </ModalFrame>
  );
}
