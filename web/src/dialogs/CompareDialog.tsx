import { useEffect, useRef, useState } from 'react';
import { GitCompare } from 'lucide-react';
import { backendApi, pickPdfFiles, pickSavePath } from '../backend';
import { errorText } from '../shared/errorText';
import { fileNameOfPath } from '../shared/fileNames';
import { appStore, useAppStore } from '../state';
import { compareReport, comparePageTexts, firstChangedPage } from '../text/diffLines';
import type { DiffRow, PageDiff } from '../text/diffLines';
import { readPageTexts } from '../text/pageText';
import { DialogFrame } from './DialogFrame';
import type { HostedDialogProps } from './hostTypes';

export const EXTERNAL_DOCUMENT = '__external__';

interface ExternalFile {
  name: string;
  bytes: Uint8Array;
}

function RowCells({ row }: { row: DiffRow }) {
  if (row.type === 'same') {
    return (
      <>
        <div className="rz-diff-cell">{row.left}</div>
        <div className="rz-diff-cell">{row.right}</div>
      </>
    );
  }
  return row.type === 'removed' ? (
    <>
      <div className="rz-diff-cell rz-diff-removed">- {row.left}</div>
      <div className="rz-diff-cell rz-diff-empty" />
    </>
  ) : (
    <>
      <div className="rz-diff-cell rz-diff-empty" />
      <div className="rz-diff-cell rz-diff-added">+ {row.right}</div>
    </>
  );
}

export function CompareDialog({ openId, close }: HostedDialogProps) {
  const open = openId === 'compare';
  const tabs = useAppStore((s) => s.tabs);
  const activeTabId = useAppStore((s) => s.activeTabId);
  const [docA, setDocA] = useState('');
  const [docB, setDocB] = useState('');
  const [external, setExternal] = useState<ExternalFile | null>(null);
  const [comparing, setComparing] = useState(false);
  const [result, setResult] = useState<PageDiff[] | null>(null);
  const [selectedPage, setSelectedPage] = useState(1);
  const [changesOnly, setChangesOnly] = useState(false);
  // Raised by every reset, so a comparison that ends after one is dropped.
  const generation = useRef(0);

  useEffect(() => {
    if (!open) return;
    generation.current += 1;
    setDocA(activeTabId ?? tabs[0]?.id ?? '');
    setDocB(tabs.find((t) => t.id !== activeTabId)?.id ?? '');
    setExternal(null);
    setResult(null);
    setSelectedPage(1);
  }, [open, tabs, activeTabId]);

  if (!open) return null;

  const toast = (message: string, type: 'success' | 'error') => appStore.getState().showToast(message, type);

  const browse = async () => {
    let paths: string[] | null;
    try {
      paths = await pickPdfFiles(false);
    } catch {
      return;
    }
    const path = paths?.[0];
    if (!path) return;
    try {
      const bytes = await backendApi.readPdfBytes(path);
      setExternal({ name: fileNameOfPath(path) || 'Revised.pdf', bytes });
      setDocB(EXTERNAL_DOCUMENT);
    } catch (error) {
      toast(`Failed to open comparison file: ${errorText(error)}`, 'error');
    }
  };

  const compare = async () => {
    const a = tabs.find((t) => t.id === docA);
    const bBytes = docB === EXTERNAL_DOCUMENT ? external?.bytes : tabs.find((t) => t.id === docB)?.pdfBytes;
    if (!a || !bBytes) {
      toast('Please select 2 PDF files to compare.', 'error');
      return;
    }
    const started = generation.current;
    setComparing(true);
    try {
      const [pagesA, pagesB] = await Promise.all([readPageTexts(a.pdfBytes), readPageTexts(bBytes)]);
      if (generation.current !== started) return;
      const diffStart = performance.now();
      const diff = comparePageTexts(pagesA, pagesB);
      // Named, so the time the line diff takes can be read from outside (bench/ui).
      performance.measure('rz-compare-diff', { start: diffStart });
      setResult(diff);
      setSelectedPage(firstChangedPage(diff));
    } catch (error) {
      toast(`Compare failed: ${errorText(error)}`, 'error');
    } finally {
      setComparing(false);
    }
  };

  const exportReport = async () => {
    if (!result) return;
    try {
      const path = await pickSavePath('compare_report.txt', 'Text Report', ['txt']);
      if (!path) return;
      await backendApi.saveTextFile(path, compareReport(result));
      toast('Comparison report saved (.txt)!', 'success');
    } catch (error) {
      toast(`Failed to save report: ${errorText(error)}`, 'error');
    }
  };

  const tabLabel = (t: { fileName: string; numPages: number }) => `${t.fileName} (${t.numPages} p.)`;
  const totalAdded = result?.reduce((sum, p) => sum + p.addedCount, 0) ?? 0;
  const totalRemoved = result?.reduce((sum, p) => sum + p.removedCount, 0) ?? 0;
  const shown = result?.find((p) => p.page === selectedPage);
  const rows = (shown?.rows ?? []).filter((r) => !changesOnly || r.type !== 'same');

  return (
    <DialogFrame
      title="Compare PDF Documents — Side-by-Side Text Diff"
      look="compare"
      icon={<GitCompare size={16} />}
      onClose={close}
      testId="compare-dialog"
    >
      <div className="rz-compare-bar">
        <label className="rz-compare-select">
          <span>Document A (Original / Left)</span>
          <select className="rz-dialog-field" value={docA} onChange={(e) => setDocA(e.target.value)} data-testid="compare-doc-a">
            {tabs.map((t) => (
              <option key={t.id} value={t.id}>
                {tabLabel(t)}
              </option>
            ))}
          </select>
        </label>
        <label className="rz-compare-select">
          <span>Document B (Revised / Right)</span>
          <span className="rz-dialog-row">
            <select className="rz-dialog-field" value={docB} onChange={(e) => setDocB(e.target.value)} data-testid="compare-doc-b">
              <option value="">-- Select tab or browse file --</option>
              {tabs.map((t) => (
                <option key={t.id} value={t.id}>
                  {tabLabel(t)}
                </option>
              ))}
              {external && <option value={EXTERNAL_DOCUMENT}>📄 {external.name} (File)</option>}
            </select>
            <button type="button" className="rz-button" title="Browse another PDF from computer" onClick={browse} data-testid="compare-browse">
              Browse
            </button>
          </span>
        </label>
        <button
          type="button"
          className="rz-button rz-button-primary rz-on-solid"
          disabled={comparing || !docA || !docB}
          onClick={compare}
          data-testid="compare-now"
        >
          {comparing ? 'Comparing...' : 'Compare Now'}
        </button>
      </div>
      {!result ? (
        <div className="rz-compare-empty">
          <GitCompare size={48} />
          <p>
            Select <strong>Document A</strong> and <strong>Document B</strong> above, then click{' '}
            <strong className="rz-accent-text">Compare Now</strong> to view all text differences page by page.
          </p>
        </div>
      ) : (
        <>
          <div className="rz-compare-summary">
            <span className="rz-badge rz-badge-added" data-testid="compare-added">
              {totalAdded} Added
            </span>
            <span className="rz-badge rz-badge-removed" data-testid="compare-removed">
              {totalRemoved} Removed
            </span>
            <label className="rz-dialog-row">
              <input type="checkbox" checked={changesOnly} onChange={(e) => setChangesOnly(e.target.checked)} data-testid="compare-changes-only" />
              Show changes only
            </label>
            <div className="rz-compare-pages" data-testid="compare-pages">
              {result.map((p) => {
                const changed = p.addedCount > 0 || p.removedCount > 0;
                const look = p.page === selectedPage ? 'rz-selected' : changed ? 'rz-changed' : '';
                return (
                  <button key={p.page} type="button" className={`rz-compare-page ${look}`} onClick={() => setSelectedPage(p.page)}>
                    Page {p.page}
                    {changed ? '*' : ''}
                  </button>
                );
              })}
            </div>
            <button type="button" className="rz-button" onClick={exportReport} data-testid="compare-export">
              Export .txt
            </button>
          </div>
          <div className="rz-compare-rows rz-mono" data-testid="compare-rows">
            {rows.length === 0 ? (
              <div className="rz-compare-none">✓ No text differences found on page {selectedPage}.</div>
            ) : (
              rows.map((row, i) => (
                <div key={i} className="rz-diff-row" data-diff={row.type}>
                  <RowCells row={row} />
                </div>
              ))
            )}
          </div>
        </>
      )}
    </DialogFrame>
  );
}
