import { useState } from 'react';
import { backendApi } from '../backend';
import { proposeFileName } from '../shared/fileNames';
import { appStore } from '../state';
import { runDocumentTool } from './documentTool';
import type { HostedDialogProps } from './hostTypes';
import { ModalFrame } from './ModalFrame';
import { WATERMARK_DEFAULTS, numberFromField, watermarkOptions } from './stampOptions';
import type { WatermarkFields } from './stampOptions';
import './fileTools.css';

export function WatermarkDialog({ openId, close, onOpenFilePath, onReloadActive }: HostedDialogProps) {
  const [fields, setFields] = useState<WatermarkFields>(WATERMARK_DEFAULTS);
  if (openId !== 'watermark') return null;
  const set = (change: Partial<WatermarkFields>) => setFields((current) => ({ ...current, ...change }));

  const apply = async () => {
    const tab = appStore.getState().getActiveTab();
    if (!tab) return;
    const options = watermarkOptions(fields);
    await runDocumentTool(appStore, { onOpenFilePath, onReloadActive }, {
      tab,
      defaultName: proposeFileName(tab.fileName, '_watermarked.pdf'),
      busy: 'Applying watermark...',
      command: (input, output) => backendApi.addWatermark(input, output, options),
      success: (pages) => `Watermark applied to ${pages} page(s)!`,
      failure: 'Watermark failed: ',
      then: 'reload',
    });
  };

  return (
    <ModalFrame title="Add Watermark" onClose={close} testId="watermark-dialog">
      <label className="rz-dialog-label" htmlFor="rz-watermark-text">
        Watermark Text
      </label>
      <input
        id="rz-watermark-text"
        className="rz-dialog-field rz-ft-wide"
        value={fields.text}
        onChange={(e) => set({ text: e.target.value })}
        data-testid="watermark-text"
      />
      <div className="rz-ft-grid2">
        <div>
          <label className="rz-dialog-label" htmlFor="rz-watermark-size">
            Font Size ({fields.fontSize}pt)
          </label>
          <input
            id="rz-watermark-size"
            type="range"
            className="rz-ft-wide"
            min={14}
            max={120}
            step={1}
            value={fields.fontSize}
            onChange={(e) => set({ fontSize: Math.round(Number(e.target.value)) })}
            data-testid="watermark-size"
          />
        </div>
        <div>
          <label className="rz-dialog-label" htmlFor="rz-watermark-opacity">
            Opacity ({fields.opacityPercent}%)
          </label>
          <input
            id="rz-watermark-opacity"
            type="range"
            className="rz-ft-wide"
            min={10}
            max={100}
            step={1}
            value={fields.opacityPercent}
            onChange={(e) => set({ opacityPercent: Math.round(Number(e.target.value)) })}
            data-testid="watermark-opacity"
          />
        </div>
        <div>
          <label className="rz-dialog-label" htmlFor="rz-watermark-angle">
            Angle ({numberFromField(fields.angle)}°)
          </label>
          <input
            id="rz-watermark-angle"
            type="number"
            className="rz-dialog-field rz-ft-wide"
            value={fields.angle}
            onChange={(e) => set({ angle: e.target.value })}
            data-testid="watermark-angle"
          />
        </div>
        <div>
          <label className="rz-dialog-label" htmlFor="rz-watermark-color">
            Color
          </label>
          <input
            id="rz-watermark-color"
            type="color"
            className="rz-ft-color"
            value={fields.color}
            onChange={(e) => set({ color: e.target.value })}
            data-testid="watermark-color"
          />
        </div>
      </div>
      <label className="rz-dialog-label" htmlFor="rz-watermark-range">
        Page Range (leave blank for all pages)
      </label>
      <input
        id="rz-watermark-range"
        className="rz-dialog-field rz-ft-wide"
        placeholder="e.g. 1-3, 5"
        value={fields.pageRange}
        onChange={(e) => set({ pageRange: e.target.value })}
        data-testid="watermark-range"
      />
      <div className="rz-dialog-footer">
        <button type="button" className="rz-button" onClick={close} data-testid="watermark-cancel">
          Cancel
        </button>
        <button type="button" className="rz-button rz-button-primary" onClick={apply} data-testid="watermark-start">
          Apply &amp; Save
        </button>
      </div>
    </ModalFrame>
  );
}
