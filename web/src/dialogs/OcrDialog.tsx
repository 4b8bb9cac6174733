import { useEffect, useRef, useState } from 'react';
import { backendApi, pickSavePath } from '../backend';
import { errorText } from '../shared/errorText';
import { proposeFileName } from '../shared/fileNames';
import { appStore, useAppStore } from '../state';
import type { HostedDialogProps } from './hostTypes';
import { ocrDependencies } from './ocrEngines';
import { ocrCombinedText, ocrResultPath, recognizePages } from './ocrRun';
import type { OcrEngineId, OcrLanguage, OcrPageResult, OcrScope } from './ocrRun';
import { ProgressLine } from './ProgressLine';
import { ToolDialogFrame } from './ToolDialogFrame';

const LANGUAGES: ReadonlyArray<[OcrLanguage, string]> = [
  ['eng+ind', 'English + Indonesian'],
  ['eng', 'English'],
  ['ind', 'Indonesian'],
];

const ENGINE_CARDS: ReadonlyArray<[OcrEngineId, string, string]> = [
  ['windows', '🏆 Native OCR (Tesseract)', 'Built-in Tesseract engine of the application — fast, accurate, & 100% offline'],
  ['tesseract', '📄 Tesseract Offline', 'Alternative offline OCR engine with image contrast boost'],
];

export function OcrDialog({ openId, close }: HostedDialogProps) {
  const open = openId === 'ocr';
  const activeTabId = useAppStore((s) => s.activeTabId);
  const tab = useAppStore((s) => s.tabs.find((t) => t.id === s.activeTabId) ?? null);
  const [engine, setEngine] = useState<OcrEngineId>('windows');
  const [language, setLanguage] = useState<OcrLanguage>('eng+ind');
  const [scope, setScope] = useState<OcrScope>('current');
  const [running, setRunning] = useState(false);
  const [progress, setProgress] = useState(0);
  const [status, setStatus] = useState('');
  const [results, setResults] = useState<OcrPageResult[]>([]);
  const [source, setSource] = useState<string | null>(null);
  // The tab a run opened: becoming active must not wipe the run's results.
  const ownTabId = useRef<string | null>(null);
  const runningRef = useRef(false);

  const pageCount = tab?.numPages ?? 0;
  const seen = useRef({ open: false, activeTabId, pageCount });
  useEffect(() => {
    const before = seen.current;
    seen.current = { open, activeTabId, pageCount };
    if (!open || runningRef.current) return;
    // Opening clears the last results; so does another document or page count,
    // except on the tab the last run opened, which shows those results.
    const onOwnTab = activeTabId !== null && activeTabId === ownTabId.current;
    if (before.open && onOwnTab) return;
    setResults([]);
    setSource(null);
    setProgress(0);
    setStatus('');
  }, [open, activeTabId, pageCount]);

  if (!open || !tab) return null;

  const start = async () => {
    const state = appStore.getState();
    const from = state.getActiveTab();
    if (!from || runningRef.current) return;
    // The run works on the document as it is now, whatever happens to its tab meanwhile.
    const snapshot = { bytes: from.pdfBytes, fileName: from.fileName, filePath: from.filePath, currentPage: from.currentPage };
    runningRef.current = true;
    ownTabId.current = null;
    setRunning(true);
    setResults([]);
    setSource(null);
    setProgress(0);
    try {
      const run = await recognizePages(
        { bytes: snapshot.bytes, currentPage: snapshot.currentPage, scope, engine, language, onStatus: setStatus, onProgress: setProgress },
        ocrDependencies,
      );
      setResults(run.results);
      setSource(snapshot.fileName);
      setProgress(100);
      let resultBytes: Uint8Array;
      if (engine === 'windows') {
        setStatus('Embedding searchable OCR text layer over original image...');
        resultBytes = await backendApi.embedOcrTextLayerMem(snapshot.bytes, run.pageBoxes);
      } else {
        setStatus('Building searchable PDF from the recognized text...');
        resultBytes = await backendApi.createOcrPdfMem(run.results.map((r) => r.text));
      }
      const name = ocrResultPath(snapshot.fileName);
      appStore.getState().openTab(ocrResultPath(snapshot.filePath), name, resultBytes, null, true);
      ownTabId.current = appStore.getState().activeTabId;
      setStatus(`OCR complete! New tab "${name}" is open — you can also Copy, Save .txt, or Save Word (.docx) below.`);
      appStore
        .getState()
        .showToast(
          engine === 'windows'
            ? `OCR complete! Opened "${name}" with original image preserved.`
            : `OCR complete! Opened "${name}" with the recognized text as searchable pages.`,
          'success',
        );
    } catch (error) {
      appStore.getState().showToast(`OCR failed: ${errorText(error)}`, 'error');
      setStatus(`Error: ${errorText(error)}`);
    } finally {
      runningRef.current = false;
      setRunning(false);
    }
  };

  const combined = ocrCombinedText(results);
  const toast = (message: string, type: 'success' | 'error') => appStore.getState().showToast(message, type);

  const copy = async () => {
    try {
      await navigator.clipboard.writeText(combined);
      toast('Copied OCR text!', 'success');
    } catch (error) {
      toast(`Copy to clipboard failed: ${errorText(error)}`, 'error');
    }
  };

  const saveAs = async (suffix: string, filter: string, extension: string, write: (path: string) => Promise<unknown>, done: string) => {
    try {
      const path = await pickSavePath(proposeFileName(source ?? '', suffix), filter, [extension]);
      if (!path) return;
      await write(path);
      toast(done, 'success');
    } catch (error) {
      toast(`Save failed: ${errorText(error)}`, 'error');
    }
  };

  return (
    <ToolDialogFrame title="OCR — Make Scanned PDF Searchable & Editable" wide onClose={close} testId="ocr-dialog">
      <div className="rz-option-cards">
        {ENGINE_CARDS.map(([id, heading, line]) => (
          <button
            key={id}
            type="button"
            className={`rz-option-card${engine === id ? ' rz-selected' : ''}`}
            disabled={running}
            onClick={() => setEngine(id)}
            data-testid={`ocr-engine-${id}`}
          >
            <div className="rz-option-card-heading">{heading}</div>
            <div className="rz-option-card-line">{line}</div>
          </button>
        ))}
      </div>
      {engine === 'windows' && (
        <div className="rz-note-success">
          <span>
            🏆 <strong>Native Tesseract OCR</strong> active — 100% offline, ultra-fast & opens a new <code>*_OCR.pdf</code> tab!
          </span>
        </div>
      )}
      <div className="rz-dialog-row" style={{ marginTop: 12 }}>
        {engine === 'tesseract' && (
          <label className="rz-dialog-row">
            Language:
            <select
              className="rz-dialog-field"
              value={language}
              disabled={running}
              onChange={(e) => setLanguage(e.target.value as OcrLanguage)}
              data-testid="ocr-language"
            >
              {LANGUAGES.map(([value, label]) => (
                <option key={value} value={value}>
                  {label}
                </option>
              ))}
            </select>
          </label>
        )}
        <label>
          <input type="radio" name="ocr-scope" checked={scope === 'current'} disabled={running} onChange={() => setScope('current')} data-testid="ocr-scope-current" />{' '}
          Current Page ({tab.currentPage})
        </label>
        <label>
          <input type="radio" name="ocr-scope" checked={scope === 'all'} disabled={running} onChange={() => setScope('all')} data-testid="ocr-scope-all" /> All
          Pages ({tab.numPages})
        </label>
        <span style={{ flex: 1 }} />
        <button type="button" className="rz-button rz-button-primary rz-on-solid" disabled={running} onClick={start} data-testid="ocr-start">
          {running ? 'Running OCR...' : 'Start OCR & Open New Tab'}
        </button>
      </div>
      {(running || status !== '') && <ProgressLine message={status} percent={progress} testId="ocr-status" />}
      <div className="rz-dialog-footer">
        {results.length > 0 && (
          <>
            <button type="button" className="rz-button" onClick={copy} data-testid="ocr-copy">
              Copy
            </button>
            <button
              type="button"
              className="rz-button"
              onClick={() => saveAs('_ocr.txt', 'Plain Text', 'txt', (path) => backendApi.saveTextFile(path, combined), 'Saved OCR result as .txt!')}
              data-testid="ocr-save-txt"
            >
              Save .txt
            </button>
            <button
              type="button"
              className="rz-button rz-button-success rz-on-solid"
              onClick={() =>
                saveAs(
                  '_ocr.docx',
                  'Word Document',
                  'docx',
                  (path) => backendApi.saveTextAsDocx(results.map((r) => r.text), path),
                  'Saved OCR result as Word (.docx)!',
                )
              }
              data-testid="ocr-save-docx"
            >
              Save Word (.docx)
            </button>
          </>
        )}
        <button type="button" className="rz-button" onClick={close} data-testid="ocr-close">
          Close
        </button>
      </div>
    </ToolDialogFrame>
  );
}
