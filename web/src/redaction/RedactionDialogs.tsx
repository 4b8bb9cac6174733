// Search & Redact and Redact Page(s): both only add black "redact" marks to
// the active document; the bytes change when the marks are burned in on save.
import { ShieldAlert } from 'lucide-react';
import { useEffect, useState } from 'react';
import type { FormEvent } from 'react';
import type { AnnotationItem } from '../backend/records';
import type { HostedDialogProps } from '../dialogs/hostTypes';
import { ToolDialogFrame } from '../dialogs/ToolDialogFrame';
import { appStore, useAppStore } from '../state';
import { newId } from './newId';
import { parseRedactPageRange } from './pageRange';
import { useRedactSearch } from './useRedactSearch';
import '../dialogs/fileTools.css';
import './redaction.css';

function blackMark(page: number, box: { x: number; y: number; width: number; height: number }): AnnotationItem {
  return { id: newId(), page, kind: 'redact', x: box.x, y: box.y, width: box.width, height: box.height, color: '#000000' };
}

/** Changes whenever the dialog should start afresh: opened, another tab, another page count. */
function useOpeningKey(open: boolean): string {
  const tab = useAppStore((s) => {
    const active = s.getActiveTab();
    return active ? `${active.id}:${active.numPages}` : '';
  });
  return open ? tab : '';
}

export function SearchRedactDialog({ openId, close }: HostedDialogProps) {
  const [query, setQuery] = useState('');
  const [caseSensitive, setCaseSensitive] = useState(false);
  const { matches, setMatches, searching, find: runFind, toggle } = useRedactSearch({
    notFound: 'not found in document.',
    failed: 'Search & Redact failed: ',
  });
  const opening = useOpeningKey(openId === 'searchRedact');
  useEffect(() => {
    if (opening) setMatches([]);
  }, [opening]);
  if (openId !== 'searchRedact') return null;

  const find = (e: FormEvent) => {
    e.preventDefault();
    void runFind(query, caseSensitive);
  };

  const selected = matches.filter((m) => m.selected);
  const mark = () => {
    const store = appStore.getState();
    if (selected.length === 0) {
      store.showToast('Select at least 1 match to redact.', 'error');
      return;
    }
    for (const m of selected) store.addAnnotation(blackMark(m.page, m));
    store.showToast(
      `Marked ${selected.length} area(s) for redaction! Press Apply Redactions or Ctrl+S to apply permanently.`,
      'success',
    );
    close();
  };

  return (
    <ToolDialogFrame
      title="Search & Redact — Auto-Redact Sensitive Text"
      wide
      icon={<ShieldAlert size={16} color="#ef4444" />}
      onClose={close}
      testId="search-redact-dialog"
    >
      <form className="rz-dialog-row" onSubmit={find}>
        <input
          className="rz-dialog-field rz-redact-query"
          placeholder="Type sensitive word/number (e.g. SSN, name, email)..."
          value={query}
          onChange={(e) => setQuery(e.target.value)}
          data-testid="search-redact-query"
        />
        <label className="rz-redact-check">
          <input type="checkbox" checked={caseSensitive} onChange={(e) => setCaseSensitive(e.target.checked)} />
          Case sensitive
        </label>
        <button type="submit" className="rz-button rz-button-primary" disabled={searching} data-testid="search-redact-find">
          {searching ? 'Searching...' : 'Find Text'}
        </button>
      </form>
      <div className="rz-redact-results" data-testid="search-redact-results">
        {matches.length === 0 ? (
          <p className="rz-redact-hint">
            Enter text to redact permanently, then click <b>Find Text</b>.
          </p>
        ) : (
          matches.map((m) => (
            <label key={m.id} className="rz-redact-match">
              <input
                type="checkbox"
                checked={m.selected}
                onChange={() => toggle(m.id)}
              />
              <span className="rz-redact-page-tag">Page {m.page}</span>
              <span className="rz-redact-snippet">{m.snippet}</span>
            </label>
          ))
        )}
      </div>
      <div className="rz-dialog-footer">
        <span className="rz-redact-count" data-testid="search-redact-count">
          Selected: <b>{selected.length}</b> of {matches.length} match(es)
        </span>
        <button type="button" className="rz-button" onClick={close}>
          Cancel
        </button>
        <button
          type="button"
          className="rz-button rz-button-danger"
          disabled={selected.length === 0}
          onClick={mark}
          data-testid="search-redact-mark"
        >
          Mark {selected.length} for Redaction
        </button>
      </div>
    </ToolDialogFrame>
  );
}

export function RedactPagesDialog({ openId, close }: HostedDialogProps) {
  const [range, setRange] = useState('');
  const opening = useOpeningKey(openId === 'redactPages');
  const pageCount = useAppStore((s) => s.getActiveTab()?.numPages ?? 0);
  useEffect(() => {
    if (opening) setRange(String(appStore.getState().getActiveTab()?.currentPage ?? 1));
  }, [opening]);
  if (openId !== 'redactPages') return null;

  const mark = () => {
    const store = appStore.getState();
    const pages = parseRedactPageRange(range, pageCount);
    if (pages.length === 0) {
      store.showToast(`Enter a valid page range (1..${pageCount}).`, 'error');
      return;
    }
    for (const page of pages) store.addAnnotation(blackMark(page, { x: 0.02, y: 0.02, width: 0.96, height: 0.96 }));
    store.showToast(`Marked ${pages.length} full page(s) for redaction! Press Ctrl+S to save permanently.`, 'success');
    close();
  };

  return (
    <ToolDialogFrame
      title="Redact Page(s) — Cover Entire Pages"
      icon={<ShieldAlert size={16} color="#ef4444" />}
      onClose={close}
      testId="redact-pages-dialog"
    >
      <p>Enter page numbers or ranges to cover completely with redaction blocks (1–{pageCount}):</p>
      <input
        className="rz-dialog-field rz-ft-wide"
        placeholder="e.g. 1, 3-5"
        value={range}
        onChange={(e) => setRange(e.target.value)}
        data-testid="redact-pages-range"
      />
      <div className="rz-dialog-footer">
        <button type="button" className="rz-button" onClick={close}>
          Cancel
        </button>
        <button type="button" className="rz-button rz-button-danger" onClick={mark} data-testid="redact-pages-mark">
          Mark Page(s) for Redaction
        </button>
      </div>
    </ToolDialogFrame>
  );
}
