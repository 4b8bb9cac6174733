import { useState } from 'react';
import { backendApi } from '../backend';
import { proposeFileName } from '../shared/fileNames';
import { appStore } from '../state';
import { runDocumentTool } from './documentTool';
import type { HostedDialogProps } from './hostTypes';
import { ModalFrame } from './ModalFrame';
import { HEADER_FOOTER_DEFAULTS, HEADER_FOOTER_SLOTS, headerFooterOptions } from './stampOptions';
import type { HeaderFooterTexts } from './stampOptions';
import './fileTools.css';

export function HeaderFooterDialog({ openId, close, onOpenFilePath, onReloadActive }: HostedDialogProps) {
  const [texts, setTexts] = useState<HeaderFooterTexts>(HEADER_FOOTER_DEFAULTS);
  if (openId !== 'headerFooter') return null;

  const apply = async () => {
    const tab = appStore.getState().getActiveTab();
    if (!tab) return;
    const options = headerFooterOptions(texts);
    await runDocumentTool(appStore, { onOpenFilePath, onReloadActive }, {
      tab,
      defaultName: proposeFileName(tab.fileName, '_hf.pdf'),
      busy: 'Adding Header & Footer...',
      command: (input, output) => backendApi.addHeaderFooter(input, output, options),
      success: () => 'Header & Footer applied!',
      failure: 'Failed: ',
      then: 'reload',
    });
  };

  return (
    <ModalFrame title="Header, Footer & Page Numbers" onClose={close} testId="header-footer-dialog">
      <p className="rz-ft-intro">
        Use <code className="rz-ft-code">{'{page}'}</code> and <code className="rz-ft-code">{'{total}'}</code> for dynamic page
        numbering.
      </p>
      <div className="rz-ft-grid3">
        {HEADER_FOOTER_SLOTS.map(([slot, name]) => (
          <input
            key={slot}
            className="rz-dialog-field"
            aria-label={name}
            placeholder={name}
            value={texts[slot]}
            onChange={(e) => setTexts((current) => ({ ...current, [slot]: e.target.value }))}
            data-testid={`hf-${slot}`}
          />
        ))}
      </div>
      <div className="rz-dialog-footer">
        <button type="button" className="rz-button" onClick={close} data-testid="hf-cancel">
          Cancel
        </button>
        <button type="button" className="rz-button rz-button-primary" onClick={apply} data-testid="hf-start">
          Apply &amp; Save
        </button>
      </div>
    </ModalFrame>
  );
}
