import { useEffect, useState } from 'react';
import { CheckCircle2, FileDown, Minimize2 } from 'lucide-react';
import { backendApi, pickSavePath, withWorkingPdf } from '../backend';
import type { CompressResult } from '../backend/records';
import { errorText } from '../shared/errorText';
import { proposeFileName } from '../shared/fileNames';
import { formatFileSize } from '../shared/format';
import { appStore, useAppStore } from '../state';
import { COMPRESS_METHODS, compressDocument, percentText } from './compressRun';
import type { CompressMethod } from './compressRun';
import type { HostedDialogProps } from './hostTypes';
import { openRasterDocument, paintPause } from './pageRaster';
import { ProgressLine } from './ProgressLine';
import { ToolDialogFrame } from './ToolDialogFrame';
import './fileTools.css';

export function CompressDialog({ openId, close, onOpenFilePath }: HostedDialogProps) {
  const open = openId === 'compress';
  const tab = useAppStore((s) => s.tabs.find((t) => t.id === s.activeTabId) ?? null);
  const [method, setMethod] = useState<CompressMethod>('recommended');
  const [busy, setBusy] = useState(false);
  const [progress, setProgress] = useState(0);
  const [message, setMessage] = useState('');
  const [result, setResult] = useState<CompressResult | null>(null);

  useEffect(() => {
    if (!open) return;
    setResult(null);
    setProgress(0);
    setMessage('');
  }, [open]);

  if (!open || !tab) return null;

  const compress = async () => {
    const source = appStore.getState().getActiveTab();
    if (!source || busy) return;
    let output: string | null;
    try {
      output = await pickSavePath(proposeFileName(source.fileName, '_compressed.pdf'), 'Compressed PDF', ['pdf']);
    } catch {
      return;
    }
    if (!output) return;
    const outputPath = output;
    setBusy(true);
    setResult(null);
    setProgress(5);
    try {
      const outcome = await compressDocument(
        {
          compressFile: (target) => withWorkingPdf(source, (input) => backendApi.compressPdf(input, target)),
          applyAnnotationsMem: backendApi.applyAnnotationsMem,
          openDocument: openRasterDocument,
          jpegPagesToPdf: backendApi.jpegPagesToPdf,
          yieldToUi: () => paintPause(0),
        },
        source,
        method,
        outputPath,
        (percent, text) => {
          setProgress(percent);
          setMessage(text);
        },
      );
      setResult(outcome.result);
      appStore.getState().showToast(outcome.toast, 'success');
    } catch (error) {
      appStore.getState().showToast(`Compression failed: ${errorText(error)}`, 'error');
      setMessage(`Error: ${errorText(error)}`);
    } finally {
      setBusy(false);
    }
  };

  const openResult = () => {
    if (!result) return;
    close();
    void onOpenFilePath(result.outputPath);
  };

  return (
    <ToolDialogFrame
      title="Compress PDF — Reduce File Size"
      icon={<Minimize2 size={16} />}
      onClose={close}
      closeDisabled={busy}
      testId="compress-dialog"
    >
      <div className="rz-dialog-row rz-ft-file-row">
        <span className="rz-ft-file-name">{tab.fileName}</span>
        <span className="rz-mono" data-testid="compress-size">
          {formatFileSize(tab.pdfBytes.length)}
        </span>
      </div>
      <div className="rz-ft-method-cards">
        {COMPRESS_METHODS.map((card) => (
          <button
            key={card.method}
            type="button"
            className={`rz-option-card rz-ft-method rz-ft-method-${card.method}${method === card.method ? ' rz-selected' : ''}`}
            disabled={busy}
            onClick={() => setMethod(card.method)}
            data-testid={`compress-${card.method}`}
          >
            <div className="rz-ft-method-heading">
              <span>{card.heading}</span>
              <span className="rz-badge rz-ft-method-badge">{card.badge}</span>
            </div>
            <div className="rz-option-card-line">{card.description}</div>
          </button>
        ))}
      </div>
      {(busy || message !== '') && <ProgressLine message={message} percent={progress} testId="compress-progress" />}
      {result && (
        <div className="rz-note-success rz-ft-result" data-testid="compress-result">
          <CheckCircle2 size={14} />
          <div>
            <div className="rz-ft-result-title">Compressed successfully — Saved {percentText(result.savedPercent)}%!</div>
            <div data-testid="compress-sizes">
              Before: {formatFileSize(result.originalSize)} → After: {formatFileSize(result.compressedSize)}
            </div>
            <button type="button" className="rz-button rz-ft-icon-label rz-ft-open-result" onClick={openResult} data-testid="compress-open">
              <FileDown size={14} /> Open Compressed File in New Tab
            </button>
          </div>
        </div>
      )}
      <div className="rz-dialog-footer">
        <button type="button" className="rz-button" disabled={busy} onClick={close} data-testid="compress-close">
          Close
        </button>
        <button type="button" className="rz-button rz-button-primary" disabled={busy} onClick={compress} data-testid="compress-start">
          {busy ? 'Compressing...' : 'Compress & Save...'}
        </button>
      </div>
    </ToolDialogFrame>
  );
}
