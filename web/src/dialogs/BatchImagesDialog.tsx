import { useState } from 'react';
import { Images } from 'lucide-react';
import { backendApi, pickFolder, pickSavePath } from '../backend';
import { errorText } from '../shared/errorText';
import { appStore, useAppStore } from '../state';
import type { HostedDialogProps } from './hostTypes';
import {
  IMAGE_FORMATS,
  IMAGE_SCALES,
  exportPageImages,
  exportPercent,
  exportProgressText,
  imageBaseName,
  imageExtension,
} from './pageImages';
import type { ImageDestination, ImageFormat } from './pageImages';
import { openRasterDocument, paintPause } from './pageRaster';
import { ProgressLine } from './ProgressLine';
import { ToolDialogFrame } from './ToolDialogFrame';
import './fileTools.css';

export function BatchImagesDialog({ openId, close }: HostedDialogProps) {
  const pageCount = useAppStore((s) => s.tabs.find((t) => t.id === s.activeTabId)?.numPages ?? 0);
  const [format, setFormat] = useState<ImageFormat>('png');
  const [scale, setScale] = useState(2);
  const [zip, setZip] = useState(true);
  const [exporting, setExporting] = useState(false);
  const [progress, setProgress] = useState({ done: 0, total: 0 });
  if (openId !== 'batchExportImages') return null;

  const start = async () => {
    const tab = appStore.getState().getActiveTab();
    if (!tab || exporting) return;
    const base = imageBaseName(tab.fileName);
    const extension = imageExtension(format).toUpperCase();
    const packed = zip;
    let destination: ImageDestination;
    try {
      const path = packed ? await pickSavePath(`${base}_images.zip`, 'ZIP Archive', ['zip']) : await pickFolder();
      if (!path) return;
      destination = { kind: packed ? 'zip' : 'folder', path };
    } catch {
      return;
    }
    setExporting(true);
    setProgress({ done: 0, total: tab.numPages });
    try {
      await paintPause(16);
      const count = await exportPageImages(
        {
          applyAnnotationsMem: backendApi.applyAnnotationsMem,
          openDocument: openRasterDocument,
          saveBase64File: backendApi.saveBase64File,
          saveImagesAsZip: backendApi.saveImagesAsZip,
          yieldToUi: () => paintPause(0),
        },
        { pdfBytes: tab.pdfBytes, annotations: tab.annotations, fileName: tab.fileName, format, scale, destination },
        (done, total) => setProgress({ done, total }),
      );
      appStore
        .getState()
        .showToast(
          packed
            ? `Packaged ${count} page(s) (${extension}) into 1 .ZIP archive!`
            : `Exported all ${tab.numPages} page(s) as ${extension}!`,
          'success',
        );
      // Closed meanwhile (the export goes on), the dialog may have given way to another one.
      if (appStore.getState().activeModal === 'batchExportImages') appStore.getState().setActiveModal(null);
    } catch (error) {
      appStore.getState().showToast(`Batch export failed: ${errorText(error)}`, 'error');
    } finally {
      setExporting(false);
    }
  };

  return (
    <ToolDialogFrame title="Convert PDF → Images (.ZIP)" icon={<Images size={16} />} onClose={close} testId="batch-images-dialog">
      <div className="rz-ft-grid2 rz-ft-grid-fit">
        <div>
          <label className="rz-dialog-label" htmlFor="rz-images-format">
            Image Format
          </label>
          <select
            id="rz-images-format"
            className="rz-dialog-field rz-ft-wide"
            value={format}
            disabled={exporting}
            onChange={(e) => setFormat(e.target.value as ImageFormat)}
            data-testid="images-format"
          >
            {IMAGE_FORMATS.map(([value, label]) => (
              <option key={value} value={value}>
                {label}
              </option>
            ))}
          </select>
        </div>
        <div>
          <label className="rz-dialog-label" htmlFor="rz-images-scale">
            Resolution / DPI
          </label>
          <select
            id="rz-images-scale"
            className="rz-dialog-field rz-ft-wide"
            value={String(scale)}
            disabled={exporting}
            onChange={(e) => setScale(Number(e.target.value))}
            data-testid="images-scale"
          >
            {IMAGE_SCALES.map(([value, label]) => (
              <option key={value} value={String(value)}>
                {label}
              </option>
            ))}
          </select>
        </div>
      </div>
      <label className="rz-ft-check-line">
        <input type="checkbox" checked={zip} disabled={exporting} onChange={(e) => setZip(e.target.checked)} data-testid="images-zip" />
        <span>
          Package all images into <b>1 .ZIP archive</b> (Recommended)
        </span>
      </label>
      {exporting && progress.total > 0 && (
        <ProgressLine
          message={exportProgressText(zip, progress.done, progress.total)}
          percent={exportPercent(progress.done, progress.total)}
          testId="images-progress"
        />
      )}
      <div className="rz-dialog-footer">
        <button type="button" className="rz-button" disabled={exporting} onClick={close} data-testid="images-cancel">
          Cancel
        </button>
        <button type="button" className="rz-button rz-button-primary" disabled={exporting} onClick={start} data-testid="images-start">
          {exporting
            ? 'Exporting...'
            : zip
              ? `Save as .ZIP (${pageCount} page(s))`
              : `Choose Folder & Export (${pageCount} page(s))`}
        </button>
      </div>
    </ToolDialogFrame>
  );
}
