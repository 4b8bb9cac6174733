import { useEffect, useState } from 'react';
import { backendApi } from '../backend';
import type { UpdateMetadataInput } from '../backend/records';
import { appStore } from '../state';
import { runDocumentTool } from './documentTool';
import type { HostedDialogProps } from './hostTypes';
import { ModalFrame } from './ModalFrame';
import './fileTools.css';

const KEYS: ReadonlyArray<keyof UpdateMetadataInput> = ['title', 'author', 'subject', 'keywords'];
const LABELS: Record<keyof UpdateMetadataInput, string> = { title: 'Title', author: 'Author', subject: 'Subject', keywords: 'Keywords' };

export function MetadataDialog({ openId, close, onOpenFilePath, onReloadActive }: HostedDialogProps) {
  const open = openId === 'metadata';
  const [fields, setFields] = useState<UpdateMetadataInput>({ title: '', author: '', subject: '', keywords: '' });

  useEffect(() => {
    if (!open) return;
    // Each opening shows the document's information; without it, the values last entered stay.
    const info = appStore.getState().getActiveTab()?.metadata;
    if (info) setFields({ title: info.title, author: info.author, subject: info.subject, keywords: info.keywords });
  }, [open]);

  if (!open) return null;

  const save = async () => {
    const tab = appStore.getState().getActiveTab();
    if (!tab) return;
    const metadata = { ...fields };
    await runDocumentTool(appStore, { onOpenFilePath, onReloadActive }, {
      tab,
      defaultName: tab.fileName,
      busy: 'Updating PDF metadata...',
      command: (input, output) => backendApi.updateMetadata(input, output, metadata),
      success: () => 'Document metadata saved!',
      failure: 'Failed: ',
      then: 'reload',
    });
  };

  return (
    <ModalFrame title="Document Properties & Metadata" onClose={close} testId="metadata-dialog">
      {KEYS.map((key) => (
        <div key={key}>
          <label className="rz-dialog-label" htmlFor={`rz-metadata-${key}`}>
            {LABELS[key]}
          </label>
          <input
            id={`rz-metadata-${key}`}
            className="rz-dialog-field rz-ft-wide"
            value={fields[key]}
            onChange={(e) => {
              const value = e.target.value;
              setFields((current) => ({ ...current, [key]: value }));
            }}
            data-testid={`metadata-${key}`}
          />
        </div>
      ))}
      <div className="rz-dialog-footer">
        <button type="button" className="rz-button" onClick={close} data-testid="metadata-cancel">
          Cancel
        </button>
        <button type="button" className="rz-button rz-button-primary" onClick={save} data-testid="metadata-start">
          Save Metadata
        </button>
      </div>
    </ModalFrame>
  );
}
