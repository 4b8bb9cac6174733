// The right-hand panel of the redact tool: marks areas and found text, lists
// the marks, and burns them in through the root's save.
import { Search, ShieldAlert, Square, SquareCheckBig, Trash2, X } from 'lucide-react';
import { useEffect, useState } from 'react';
import type { FormEvent } from 'react';
import type { AnnotationItem } from '../backend/records';
import { useAppStoreRecords } from '../state/hooks';
import { appStore, useAppStore } from '../state/store';
import { newId } from './newId';
import { useRedactSearch } from './useRedactSearch';
import './redaction.css';

export const REDACT_FILL_COLORS = [
  { name: 'Black', color: '#000000' },
  { name: 'White', color: '#FFFFFF' },
  { name: 'Gray', color: '#374151' },
  { name: 'Red', color: '#DC2626' },
] as const;

/** The fill of the marks made next: the tool colour when it is one of the four, else black. */
export function redactFillColor(toolColor: string): string {
  const wanted = toolColor.toLowerCase();
  return REDACT_FILL_COLORS.find((c) => c.color.toLowerCase() === wanted)?.color ?? '#000000';
}

interface MarkRow {
  id: string;
  page: number;
  color: string;
  text: string;
}

export interface RedactionPanelProps {
  /** The root's save command (Ctrl+S). */
  onApplyRedactions: () => void | Promise<void>;
}

export function RedactionPanel({ onApplyRedactions }: RedactionPanelProps) {
  const shown = useAppStore((s) => s.activeTool === 'redact' && s.getActiveTab() !== null);
  const toolColor = useAppStore((s) => s.toolColor);
  // Matches belong to the document they were found in: its positions, its text.
  const documentKey = useAppStore((s) => {
    const tab = s.getActiveTab();
    return tab ? `${tab.id}:${tab.revision}` : '';
  });
  const marks = useAppStoreRecords<MarkRow>((s) =>
    (s.getActiveTab()?.annotations ?? [])
      .filter((a) => a.kind === 'redact')
      .map((a) => ({ id: a.id, page: a.page, color: a.color, text: a.text ?? '' })),
  );
  const [mode, setMode] = useState<'area' | 'search'>('area');
  const [query, setQuery] = useState('');
  const [caseSensitive, setCaseSensitive] = useState(false);
  const { matches, setMatches, searching: finding, find: runFind, toggle } = useRedactSearch({ notFound: 'not found.', failed: 'Search failed: ' });
  const [label, setLabel] = useState('');

  useEffect(() => {
    setMatches([]);
  }, [documentKey]);

  if (!shown) return null;
  const fill = redactFillColor(toolColor);
  const store = () => appStore.getState();

  const find = (e: FormEvent) => {
    e.preventDefault();
    void runFind(query, caseSensitive);
  };

  const selected = matches.filter((m) => m.selected);
  const markSelected = () => {
    if (selected.length === 0) return;
    const overlay = label.trim();
    for (const m of selected) {
      const mark: AnnotationItem = { id: newId(), page: m.page, kind: 'redact', x: m.x, y: m.y, width: m.width, height: m.height, color: fill };
      if (overlay) mark.text = overlay;
      store().addAnnotation(mark);
    }
    setMatches([]);
    setQuery('');
    store().showToast(`Marked ${selected.length} match(es) for redaction!`, 'success');
  };

  const clearAll = () =>
    store().openDialog({
      title: 'Clear All Marked Redactions?',
      message: `Remove all ${marks.length} marked redaction area(s) from this document?`,
      variant: 'warning',
      confirmLabel: 'Clear All',
      onConfirm: () => {
        for (const mark of marks) store().removeAnnotation(mark.id);
      },
    });

  const apply = () => {
    const tab = store().getActiveTab();
    if (!tab) return;
    store().openDialog({
      title: 'Apply Permanent Redactions?',
      message: `This will permanently strip underlying text and burn ${marks.length} redaction block(s) into "${tab.fileName}", then save the document. This cannot be undone once saved.`,
      variant: 'danger',
      confirmLabel: 'Apply & Save Permanently',
      onConfirm: () => onApplyRedactions(),
    });
  };

  return (
    <aside className="rz-redact-panel" data-testid="redaction-panel">
      <div className="rz-redact-header">
        <ShieldAlert size={16} color="#ef4444" />
        <span>Redact PDF</span>
        <button type="button" className="rz-icon-button" title="Close Redact Panel" onClick={() => store().setActiveTool('select')}>
          <X size={14} />
        </button>
      </div>
      <div className="rz-redact-modes">
        <button type="button" className={mode === 'area' ? 'rz-on' : ''} onClick={() => setMode('area')} data-testid="redact-mode-area">
          <Square size={13} /> Mark Area
        </button>
        <button type="button" className={mode === 'search' ? 'rz-on' : ''} onClick={() => setMode('search')} data-testid="redact-mode-search">
          <Search size={13} /> Search Text
        </button>
      </div>
      {mode === 'area' ? (
        <p className="rz-redact-hint">
          Click and <b>drag a rectangle</b> over text, numbers, or images on the PDF page to mark them for permanent redaction.
        </p>
      ) : (
        <div>
          <form className="rz-redact-search" onSubmit={find}>
            <input
              className="rz-dialog-field"
              placeholder="Search text to redact..."
              value={query}
              onChange={(e) => setQuery(e.target.value)}
              data-testid="redact-query"
            />
            <button type="submit" className="rz-button rz-button-danger" disabled={finding} data-testid="redact-find">
              {finding ? '...' : 'Find'}
            </button>
          </form>
          <label className="rz-redact-check">
            <input type="checkbox" checked={caseSensitive} onChange={(e) => setCaseSensitive(e.target.checked)} />
            Case sensitive
          </label>
          {matches.length > 0 && (
            <div className="rz-redact-found" data-testid="redact-matches">
              <div className="rz-redact-found-head">
                <span>{matches.length} found</span>
                <button type="button" onClick={() => setMatches((list) => list.map((m) => ({ ...m, selected: true })))}>
                  <SquareCheckBig size={12} /> Select All
                </button>
              </div>
              <div className="rz-redact-found-list">
                {matches.map((m) => (
                  <label key={m.id} className="rz-redact-match">
                    <input
                      type="checkbox"
                      checked={m.selected}
                      onChange={() => {
                        toggle(m.id);
                        store().setCurrentPage(m.page);
                      }}
                    />
                    <span className="rz-redact-page-tag">p.{m.page}</span>
                    <span className="rz-redact-snippet">{m.snippet}</span>
                  </label>
                ))}
              </div>
              <button type="button" className="rz-button rz-button-danger rz-redact-wide" onClick={markSelected} data-testid="redact-mark-selected">
                Mark {selected.length} Selected
              </button>
            </div>
          )}
        </div>
      )}
      <div className="rz-redact-section">Redaction Style</div>
      <div className="rz-redact-style">
        <span>Fill Color:</span>
        {REDACT_FILL_COLORS.map((c) => (
          <button
            key={c.color}
            type="button"
            title={c.name}
            className={`rz-redact-swatch${c.color === fill ? ' rz-on' : ''}`}
            style={{ background: c.color }}
            onClick={() => store().setToolColor(c.color)}
          />
        ))}
      </div>
      <label className="rz-redact-label">
        Overlay Label (optional):
        <input
          className="rz-dialog-field"
          placeholder="Empty / REDACTED / CONFIDENTIAL"
          value={label}
          onChange={(e) => setLabel(e.target.value)}
          data-testid="redact-label"
        />
      </label>
      <div className="rz-redact-section rz-redact-marked-head">
        <span>Marked Items ({marks.length})</span>
        {marks.length > 0 && (
          <button type="button" onClick={clearAll} data-testid="redact-clear-all">
            Clear All
          </button>
        )}
      </div>
      <div className="rz-redact-marks" data-testid="redact-marks">
        {marks.length === 0 ? (
          <p className="rz-redact-hint">No areas marked yet.</p>
        ) : (
          marks.map((mark, i) => (
            <div key={mark.id} className="rz-redact-mark" onClick={() => store().setCurrentPage(mark.page)}>
              <span className="rz-redact-mark-dot" style={{ background: mark.color || '#000000' }} />
              <span className="rz-redact-mark-text">
                #{i + 1} • Page {mark.page}
                {mark.text ? ` (${mark.text})` : ''}
              </span>
              <button
                type="button"
                title="Remove"
                onClick={(e) => {
                  e.stopPropagation();
                  store().removeAnnotation(mark.id);
                }}
              >
                <Trash2 size={12} />
              </button>
            </div>
          ))
        )}
      </div>
      <button
        type="button"
        className="rz-button rz-button-danger rz-redact-apply"
        disabled={marks.length === 0}
        onClick={apply}
        data-testid="redact-apply"
      >
        Apply Redactions ({marks.length})
      </button>
    </aside>
  );
}
