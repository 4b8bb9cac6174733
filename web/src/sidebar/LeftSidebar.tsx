// The left edge of the main area: a rail of five views and the panel of the one shown.
import {
  Bookmark,
  Droplets,
  Files,
  Info,
  KeyRound,
  Lock,
  PanelLeftClose,
  Search,
  ShieldCheck,
  Tag,
  Trash2,
} from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import type { FormEvent } from 'react';
import { useAppStoreRecords } from '../state/hooks';
import { appStore, useAppStore } from '../state/store';
import type { ModalId, SidebarMode } from '../state/types';
import { readPageTexts } from '../text/pageText';
import { PagesView } from './PagesView';
import { findSearchHits } from './searchHits';
import type { SearchHit } from './searchHits';
import type { OutlineRow, SidebarPageHandlers } from './sidebarTypes';
import './sidebar.css';

type PanelMode = Exclude<SidebarMode, 'none'>;

const RAIL: { mode: PanelMode; title: string; heading: string; Icon: typeof Files }[] = [
  { mode: 'thumbnails', title: 'Pages', heading: 'Pages', Icon: Files },
  { mode: 'search', title: 'Search Document', heading: 'Search', Icon: Search },
  { mode: 'bookmarks', title: 'Bookmarks', heading: 'Bookmarks', Icon: Bookmark },
  { mode: 'annotations', title: 'Tags & Annotations', heading: 'Tags & Comments', Icon: Tag },
  { mode: 'security', title: 'Security & Protection', heading: 'Security', Icon: Lock },
];

const SECURITY_TOOLS: { label: string; id: ModalId; Icon: typeof Lock }[] = [
  { label: 'Password Protect (Encrypt)', id: 'encrypt', Icon: Lock },
  { label: 'Unlock / Remove Password', id: 'decrypt', Icon: KeyRound },
  { label: 'Add Watermark', id: 'watermark', Icon: Droplets },
  { label: 'Security & Properties', id: 'metadata', Icon: Info },
];

export interface LeftSidebarProps extends SidebarPageHandlers {
  thumbnails: Readonly<Record<number, string>>;
  outline: readonly OutlineRow[];
  /**
   * The tab whose document the thumbnails (the outline) were made of: they
   * are shown only while that tab is the active one. Absent: the active tab's.
   */
  thumbnailsOf?: string | null;
  outlineOf?: string | null;
  /**
   * The tab whose document the viewer has on screen. Until the active tab's
   * is, the Pages view lists only the pages a panel shows at once: a long
   * document's whole list would hold its first picture back. Absent: all.
   */
  shownTabId?: string | null;
}

/** More entries than the panel shows at once at the smallest thumbnail size. */
export const PAGES_LISTED_BEFORE_SHOWN = 24;

interface DocumentFacts {
  id: string;
  fileName: string;
  numPages: number;
  currentPage: number;
  encrypted: boolean;
  version: string;
}

interface MarkRow {
  id: string;
  page: number;
  kind: string;
  color: string;
  text: string;
}

const NO_THUMBNAILS: Readonly<Record<number, string>> = {};
const NO_OUTLINE: readonly OutlineRow[] = [];

export function LeftSidebar(props: LeftSidebarProps) {
  const { thumbnails: madeThumbnails, outline: madeOutline, thumbnailsOf, outlineOf, shownTabId, ...handlers } = props;
  const mode = useAppStore((s) => s.sidebarMode);
  const facts = useAppStoreRecords<DocumentFacts>((s) => {
    const tab = s.getActiveTab();
    return tab
      ? [
          {
            id: tab.id,
            fileName: tab.fileName,
            numPages: tab.numPages,
            currentPage: tab.currentPage,
            encrypted: tab.metadata?.isEncrypted ?? false,
            version: tab.metadata?.pdfVersion || '1.5',
          },
        ]
      : [];
  })[0];
  // Never another document's: right after a tab switch, until the viewer
  // has made the new document's, there are none.
  const activeId = facts?.id ?? null;
  const thumbnails = thumbnailsOf === undefined || thumbnailsOf === activeId ? madeThumbnails : NO_THUMBNAILS;
  const outline = outlineOf === undefined || outlineOf === activeId ? madeOutline : NO_OUTLINE;
  const marks = useAppStoreRecords<MarkRow>((s) =>
    (s.getActiveTab()?.annotations ?? []).map((a) => ({ id: a.id, page: a.page, kind: a.kind, color: a.color, text: a.text ?? '' })),
  );
  // Held here, so the query and the hits survive mode and document switches.
  const search = useSearchState();
  const store = () => appStore.getState();
  const pick = (next: PanelMode) => store().setSidebarMode(mode === next ? 'none' : next);
  const shown = RAIL.find((r) => r.mode === mode);

  return (
    <div className="rz-sidebar" data-testid="left-sidebar">
      <nav className="rz-sidebar-rail">
        {RAIL.map(({ mode: m, title, Icon }) => (
          <button
            key={m}
            type="button"
            title={title}
            className={`rz-rail-button${mode === m ? ' rz-on' : ''}`}
            onClick={() => pick(m)}
            data-testid={`rail-${m}`}
          >
            <Icon size={17} />
            {m === 'annotations' && marks.length > 0 && <span className="rz-rail-badge">{marks.length}</span>}
          </button>
        ))}
      </nav>
      {shown && (
        <section className="rz-sidebar-panel" data-testid={`sidebar-panel-${shown.mode}`}>
          <header className="rz-sidebar-head">
            <span>{shown.heading}</span>
            <button type="button" className="rz-icon-button" title="Close" onClick={() => store().setSidebarMode('none')}>
              <PanelLeftClose size={14} />
            </button>
          </header>
          <div className="rz-sidebar-body">
            {!facts ? (
              <p className="rz-sidebar-empty">Open a PDF document to view {shown.mode}.</p>
            ) : shown.mode === 'search' ? (
              <SearchView search={search} />
            ) : shown.mode === 'thumbnails' ? (
              <PagesView
                tabId={facts.id}
                fileName={facts.fileName}
                numPages={facts.numPages}
                currentPage={facts.currentPage}
                thumbnails={thumbnails}
                listed={shownTabId === undefined || shownTabId === facts.id ? undefined : PAGES_LISTED_BEFORE_SHOWN}
                {...handlers}
              />
            ) : shown.mode === 'bookmarks' ? (
              outline.length === 0 ? (
                <p className="rz-sidebar-empty">No bookmarks in this PDF.</p>
              ) : (
                outline.map((entry, i) => (
                  <button
                    key={i}
                    type="button"
                    className="rz-sidebar-row"
                    onClick={() => entry.pageNumber !== null && store().setCurrentPage(entry.pageNumber)}
                    data-testid="bookmark-row"
                  >
                    <span className="rz-row-title">{entry.title}</span>
                    {entry.pageNumber !== null && <span className="rz-row-page">p.{entry.pageNumber}</span>}
                  </button>
                ))
              )
            ) : shown.mode === 'annotations' ? (
              marks.length === 0 ? (
                <p className="rz-sidebar-empty">No annotations yet. Use Review, Edit, Sign, or Protect tools to annotate the page.</p>
              ) : (
                marks.map((mark) => (
                  <div key={mark.id} className="rz-sidebar-row rz-mark-row" onClick={() => store().setCurrentPage(mark.page)} data-testid="mark-row">
                    <span className="rz-mark-dot" style={{ background: mark.color }} />
                    <span className="rz-row-title">
                      {mark.kind.charAt(0).toUpperCase() + mark.kind.slice(1)} <span className="rz-row-page">p.{mark.page}</span>
                      {mark.text && <span className="rz-sidebar-mark-text">{mark.text}</span>}
                    </span>
                    <button
                      type="button"
                      title="Delete"
                      className="rz-icon-button"
                      onClick={(e) => {
                        e.stopPropagation();
                        store().removeAnnotation(mark.id);
                      }}
                      data-testid="mark-delete"
                    >
                      <Trash2 size={12} />
                    </button>
                  </div>
                ))
              )
            ) : shown.mode === 'security' ? (
              <div className="rz-security">
                <div className="rz-security-status" data-testid="security-status">
                  <ShieldCheck size={20} color={facts.encrypted ? '#f59e0b' : '#10b981'} />
                  <div>
                    <div className="rz-security-title">{facts.encrypted ? 'Password Protected' : 'Unprotected PDF'}</div>
                    <div className="rz-security-version">
                      Version: PDF {facts.version} • {facts.numPages} page(s)
                    </div>
                  </div>
                </div>
                {SECURITY_TOOLS.map(({ label, id, Icon }, i) => (
                  <button
                    key={id}
                    type="button"
                    className={`rz-security-button${i === 0 ? ' rz-accent' : ''}`}
                    onClick={() => store().setActiveModal(id)}
                  >
                    <Icon size={14} /> {label}
                  </button>
                ))}
              </div>
            ) : null}
          </div>
        </section>
      )}
    </div>
  );
}

/** A hit list and the document it was made of. */
interface SearchResult {
  tabId: string | null;
  hits: SearchHit[];
}

function useSearchState() {
  const [query, setQuery] = useState('');
  const [caseSensitive, setCaseSensitive] = useState(false);
  const [searching, setSearching] = useState(false);
  const [listed, setListed] = useState(false);
  const [result, setResult] = useState<SearchResult>({ tabId: null, hits: [] });
  return { query, setQuery, caseSensitive, setCaseSensitive, searching, setSearching, listed, setListed, result, setResult };
}

/**
 * The full-text search: its query belongs to the window, its hits to the
 * document searched, and are listed only while that document is shown.
 */
function SearchView({ search: state }: { search: ReturnType<typeof useSearchState> }) {
  const { query, setQuery, caseSensitive, setCaseSensitive, searching, setSearching, listed, setListed, result, setResult } = state;
  const activeTabId = useAppStore((s) => s.activeTabId);
  const ownList = result.tabId === activeTabId;
  const hits = ownList ? result.hits : [];
  const inputRef = useRef<HTMLInputElement>(null);

  // Focused when the view is shown (Ctrl+F included), not when it already shows.
  useEffect(() => {
    const frame = requestAnimationFrame(() => {
      inputRef.current?.focus();
      inputRef.current?.select();
    });
    return () => cancelAnimationFrame(frame);
  }, []);

  const search = async (e: FormEvent) => {
    e.preventDefault();
    const store = appStore.getState();
    const tab = store.getActiveTab();
    if (!tab || !query.trim()) {
      setResult({ tabId: null, hits: [] });
      setListed(false);
      return;
    }
    setSearching(true);
    setListed(true);
    setResult({ tabId: tab.id, hits: [] });
    store.setSearchQuery(query);
    try {
      const found = findSearchHits(await readPageTexts(tab.pdfBytes), query, caseSensitive);
      setResult({ tabId: tab.id, hits: found });
    } catch {
      setResult({ tabId: tab.id, hits: [] });
    } finally {
      setSearching(false);
    }
  };

  const clear = () => {
    setQuery('');
    setResult({ tabId: null, hits: [] });
    setListed(false);
    appStore.getState().setSearchQuery('');
  };

  return (
    <div className="rz-search" data-testid="search-view">
      <form className="rz-sidebar-search-form" onSubmit={search}>
        <input
          ref={inputRef}
          className="rz-dialog-field"
          placeholder="Search text across all pages..."
          value={query}
          onChange={(e) => setQuery(e.target.value)}
          data-testid="sidebar-search-input"
        />
        {/* The box has the panel's whole width, so its placeholder shows whole. */}
        <div className="rz-sidebar-search-row">
          <label className="rz-sidebar-search-case">
            <input type="checkbox" checked={caseSensitive} onChange={(e) => setCaseSensitive(e.target.checked)} />
            Case sensitive
          </label>
          <button type="submit" className="rz-button rz-button-primary" disabled={searching}>
            Go
          </button>
        </div>
      </form>
      {listed &&
        ownList &&
        (searching ? (
          <p className="rz-sidebar-empty">Searching entire document...</p>
        ) : (
          <div className="rz-sidebar-search-results">
            <div className="rz-sidebar-search-count">
              <span data-testid="search-count">Found {hits.length} match(es)</span>
              {query !== '' && (
                <button type="button" onClick={clear}>
                  Clear
                </button>
              )}
            </div>
            {hits.map((hit, i) => (
              <button
                key={i}
                type="button"
                className="rz-sidebar-hit"
                onClick={() => {
                  appStore.getState().setSearchQuery(query.trim());
                  appStore.getState().setCurrentPage(hit.page);
                }}
                data-testid="search-hit"
              >
                <span className="rz-sidebar-hit-page">Page {hit.page}</span>
                <span className="rz-sidebar-hit-snippet">{hit.snippet}</span>
              </button>
            ))}
          </div>
        ))}
    </div>
  );
}
