import { useEffect, useState } from 'react';
import type { ReactNode } from 'react';
import { CheckCircle2, FileSpreadsheet, FileText, Presentation, Sparkles } from 'lucide-react';
import { backendApi, pickSavePath } from '../backend';
import { errorText } from '../shared/errorText';
import { appStore, useAppStore } from '../state';
import { parseExportPageRange } from '../text/exportPageRange';
import {
  CONVERT_KIND_OF,
  CONVERT_TITLES,
  SHEET_OPTIONS,
  SLIDE_OPTIONS,
  WORD_OPTIONS,
  builderPercent,
  convertOutput,
  tryNativeWord,
} from './convertKinds';
import type { ConvertKind, OptionCard, SheetFormat, SlideMode, WordMode } from './convertKinds';
import { sheetsToCsv } from './csvText';
import type { HostedDialogProps } from './hostTypes';
import { buildExcelSheets, buildPowerPointSlides, buildWordPages } from './officePayloads';
import { ProgressLine } from './ProgressLine';
import { ToolDialogFrame } from './ToolDialogFrame';

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

const ICONS: Record<ConvertKind, ReactNode> = {
  word: <FileText size={16} />,
  excel: <FileSpreadsheet size={16} />,
  ppt: <Presentation size={16} />,
};

function OptionCards<T extends string>(props: { options: ReadonlyArray<OptionCard<T>>; value: T; disabled: boolean; onChange: (v: T) => void }) {
  return (
    <div className="rz-option-cards">
      {props.options.map((option) => (
        <button
          key={option.value}
          type="button"
          className={`rz-option-card${props.value === option.value ? ' rz-selected' : ''}`}
          disabled={props.disabled}
          onClick={() => props.onChange(option.value)}
          data-testid={`convert-option-${option.value}`}
        >
          <div className="rz-option-card-heading">
            {option.recommended && <Sparkles size={13} />}
            <span>{option.heading}</span>
          </div>
          <span className="rz-badge rz-convert-badge">{option.badge}</span>
          <div className="rz-option-card-line">{option.description}</div>
        </button>
      ))}
    </div>
  );
}

export function ConvertDialog({ openId, close }: HostedDialogProps) {
  const kind = openId ? CONVERT_KIND_OF[openId] : undefined;
  const tab = useAppStore((s) => s.tabs.find((t) => t.id === s.activeTabId) ?? null);
  const [wordMode, setWordMode] = useState<WordMode>('editable');
  const [sheetFormat, setSheetFormat] = useState<SheetFormat>('xlsx');
  const [slideMode, setSlideMode] = useState<SlideMode>('visual');
  const [rangeText, setRangeText] = useState('');
  const [busy, setBusy] = useState(false);
  const [progress, setProgress] = useState(0);
  const [message, setMessage] = useState('');
  const [resultMessage, setResultMessage] = useState<string | null>(null);

  useEffect(() => {
    if (!openId || !kind) return;
    setRangeText('');
    setProgress(0);
    setMessage('');
    setResultMessage(null);
  }, [openId, kind]);

  if (!kind || !tab) return null;

  const step = async (percent: number, text: string, paint = false) => {
    setProgress(percent);
    setMessage(text);
    // Long steps follow: let the line paint first.
    if (paint) await pause(16);
  };
  const onBuilderProgress = (done: number, total: number, text: string) => {
    setProgress(builderPercent(done, total));
    setMessage(text);
  };

  const convert = async () => {
    const source = appStore.getState().getActiveTab();
    if (!source || busy) return;
    const range = rangeText;
    const pages = parseExportPageRange(range, source.numPages);
    const [defaultName, filterName, extension] = convertOutput(kind, sheetFormat, source.fileName);
    let path: string | null;
    try {
      path = await pickSavePath(defaultName, filterName, [extension]);
    } catch {
      return;
    }
    if (!path) return;
    const toast = (text: string, type: 'success' | 'error') => appStore.getState().showToast(text, type);
    setBusy(true);
    setResultMessage(null);
    try {
      await step(5, 'Preparing PDF document...', true);
      const bytes =
        source.annotations.length > 0 ? await backendApi.applyAnnotationsMem(source.pdfBytes, source.annotations) : source.pdfBytes;
      if (kind === 'word') {
        if (tryNativeWord(wordMode, range, bytes.length)) {
          await step(35, 'Running native PDF Reflow (LibreOffice)...', true);
          const native = await backendApi.convertPdfBytesToDocxNative(bytes, path).catch(() => false);
          if (native === true) {
            await step(100, 'Conversion complete!');
            setResultMessage(`Successfully converted ${source.numPages} page(s) to Word (.docx) with Native PDF Reflow!`);
            toast(`Converted ${source.numPages} page(s) to Word (.docx)!`, 'success');
            return;
          }
        }
        const docxPages = await buildWordPages(bytes, pages, wordMode, onBuilderProgress);
        await step(90, 'Saving Word document (.docx)...');
        const count = await backendApi.saveStructuredDocx(docxPages, path);
        await step(100, 'Conversion complete!');
        const layout = wordMode === 'editable' ? 'Editable Layout' : 'Exact Visual Layout';
        setResultMessage(`Successfully converted ${count} page(s) to Word (.docx) — ${layout}.`);
        toast(`Converted ${count} page(s) to Word (.docx)!`, 'success');
      } else if (kind === 'excel') {
        const sheets = await buildExcelSheets(bytes, pages, onBuilderProgress);
        if (sheetFormat === 'xlsx') {
          await step(90, 'Saving Excel workbook (.xlsx)...');
          const count = await backendApi.saveStructuredXlsx(sheets, path);
          await step(100, 'Conversion complete!');
          setResultMessage(`Successfully created Excel Workbook (.xlsx) with ${count} worksheet(s)!`);
          toast(`Converted to Excel (.xlsx — ${count} sheet(s))!`, 'success');
        } else {
          await step(90, 'Saving CSV file...');
          await backendApi.saveTextFile(path, sheetsToCsv(sheets));
          await step(100, 'Conversion complete!');
          setResultMessage(`Successfully exported ${sheets.length} page(s) to CSV (.csv).`);
          toast('Converted to CSV!', 'success');
        }
      } else {
        const slides = await buildPowerPointSlides(bytes, pages, slideMode, onBuilderProgress);
        await step(90, 'Saving PowerPoint presentation (.pptx)...');
        const count = await backendApi.saveStructuredPptx(slides, path);
        await step(100, 'Conversion complete!');
        setResultMessage(`Successfully created PowerPoint presentation (.pptx) with ${count} slide(s)!`);
        toast(`Converted ${count} slide(s) to PowerPoint (.pptx)!`, 'success');
      }
    } catch (error) {
      setMessage(`Error: ${errorText(error)}`);
      toast(`Conversion failed: ${errorText(error)}`, 'error');
    } finally {
      setBusy(false);
    }
  };

  const closeUnlessBusy = () => {
    if (!busy) close();
  };

  return (
    <ToolDialogFrame title={CONVERT_TITLES[kind]} icon={ICONS[kind]} onClose={closeUnlessBusy} closeDisabled={busy} testId="convert-dialog">
      <div className="rz-dialog-row rz-convert-file">
        <span className="rz-convert-name">{tab.fileName}</span>
        <span className="rz-mono">{tab.numPages} page(s)</span>
      </div>
      {kind === 'word' && <OptionCards options={WORD_OPTIONS} value={wordMode} disabled={busy} onChange={setWordMode} />}
      {kind === 'excel' && <OptionCards options={SHEET_OPTIONS} value={sheetFormat} disabled={busy} onChange={setSheetFormat} />}
      {kind === 'ppt' && <OptionCards options={SLIDE_OPTIONS} value={slideMode} disabled={busy} onChange={setSlideMode} />}
      <label className="rz-dialog-label" htmlFor="rz-convert-range">
        Page Range (leave blank for all pages 1–{tab.numPages})
      </label>
      <input
        id="rz-convert-range"
        className="rz-dialog-field"
        style={{ width: '100%' }}
        value={rangeText}
        disabled={busy}
        placeholder={`e.g. 1-3, 5 (default: all ${tab.numPages} page(s))`}
        onChange={(e) => setRangeText(e.target.value)}
        data-testid="convert-range"
      />
      {(busy || message !== '') && <ProgressLine message={message} percent={progress} testId="convert-progress" />}
      {resultMessage && (
        <div className="rz-note-success" data-testid="convert-result">
          <CheckCircle2 size={14} />
          <span>{resultMessage}</span>
        </div>
      )}
      <div className="rz-dialog-footer">
        <button type="button" className="rz-button" disabled={busy} onClick={closeUnlessBusy} data-testid="convert-close">
          Close
        </button>
        <button type="button" className="rz-button rz-button-primary rz-on-solid" disabled={busy} onClick={convert} data-testid="convert-start">
          {busy ? 'Converting...' : 'Convert & Save...'}
        </button>
      </div>
    </ToolDialogFrame>
  );
}
