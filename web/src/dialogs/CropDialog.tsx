import { useState } from 'react';
import { backendApi } from '../backend';
import { proposeFileName } from '../shared/fileNames';
import { appStore } from '../state';
import { runDocumentTool } from './documentTool';
import type { HostedDialogProps } from './hostTypes';
import { ModalFrame } from './ModalFrame';
import { CROP_DEFAULTS, CROP_SIDES, cropArguments } from './stampOptions';
import type { CropFields, CropSide } from './stampOptions';
import './fileTools.css';

const SIDE_NAMES: Record<CropSide, string> = { left: 'Left', right: 'Right', top: 'Top', bottom: 'Bottom' };

export function CropDialog({ openId, close, onOpenFilePath, onReloadActive }: HostedDialogProps) {
  const [fields, setFields] = useState<CropFields>(CROP_DEFAULTS);
  if (openId !== 'crop') return null;

  const crop = async () => {
    const tab = appStore.getState().getActiveTab();
    if (!tab) return;
    const args = cropArguments(fields);
    await runDocumentTool(appStore, { onOpenFilePath, onReloadActive }, {
      tab,
      defaultName: proposeFileName(tab.fileName, '_cropped.pdf'),
      busy: 'Cropping pages...',
      command: (input, output) =>
        backendApi.cropPages(input, output, args.marginLeft, args.marginRight, args.marginTop, args.marginBottom, args.pageRange),
      success: () => 'Pages cropped successfully!',
      failure: 'Crop failed: ',
      then: 'reload',
    });
  };

  return (
    <ModalFrame title="Crop Pages (Trim Margins in Points)" onClose={close} testId="crop-dialog">
      <div className="rz-ft-grid2">
        {CROP_SIDES.map((side) => (
          <div key={side}>
            <label className="rz-dialog-label" htmlFor={`rz-crop-${side}`}>
              {SIDE_NAMES[side]} margin (pt)
            </label>
            <input
              id={`rz-crop-${side}`}
              type="number"
              className="rz-dialog-field rz-ft-wide"
              value={fields.margins[side]}
              onChange={(e) => {
                const value = e.target.value;
                setFields((current) => ({ ...current, margins: { ...current.margins, [side]: value } }));
              }}
              data-testid={`crop-${side}`}
            />
          </div>
        ))}
      </div>
      <label className="rz-dialog-label" htmlFor="rz-crop-range">
        Page range (blank = all pages)
      </label>
      <input
        id="rz-crop-range"
        className="rz-dialog-field rz-ft-wide"
        placeholder="e.g. 1-3"
        value={fields.pageRange}
        onChange={(e) => {
          const value = e.target.value;
          setFields((current) => ({ ...current, pageRange: value }));
        }}
        data-testid="crop-range"
      />
      <div className="rz-dialog-footer">
        <button type="button" className="rz-button" onClick={close} data-testid="crop-cancel">
          Cancel
        </button>
        <button type="button" className="rz-button rz-button-primary" onClick={crop} data-testid="crop-start">
          Crop &amp; Save
        </button>
      </div>
    </ModalFrame>
  );
}
