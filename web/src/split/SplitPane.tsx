// A second open document beside the active one: its own page, zoom and page
// list, a source and a target of page drags. It changes its document only
// through the root's page handlers.
import type { PDFDocumentProxy } from 'pdfjs-dist';
import {
  ArrowLeftRight,
  ChevronLeft,
  ChevronRight,
  PanelRightClose,
  PanelRightOpen,
  RotateCw,
  Trash2,
  X,
  ZoomIn,
  ZoomOut,
} from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { splitDragLabel } from '../sidebar/pageDrag';
import type { DropOption } from '../sidebar/pageDrag';
import { usePageDrag } from '../sidebar/usePageDrag';
import { useAppStoreRecords } from '../state/hooks';
import { appStore, useAppStore } from '../state/store';
import { openPdfBytes } from '../shared/pdfjs';
import { drawPage, releaseCanvas } from '../viewer/pageRendering';
import { PRIORITY_BACKGROUND, PRIORITY_VISIBLE, renderScheduler } from '../viewer/renderScheduler';
import { usePageDrawing } from '../viewer/usePageDrawing';
import { SPLIT_THUMB_LIMIT, splitZoomIn, splitZoomOut } from './splitZoom';
import './split.css';

export interface SplitPaneProps {
  onReorderPages(tabId: string, order: number[], focus: number): void;
  onTransferPage(sourceTabId: string, page: number, targetTabId: string, option: DropOption | null): void;
  onRotatePage(tabId: string, page: number, degrees: number): void;
  onDeletePage(tabId: string, page: number): void;
}

const THUMB_SCALE = 0.24;
const THUMB_QUALITY = 0.72;
const THUMB_BATCH = 4;

/** The drawing queue's owner name of the pane's work on a tab. */
const splitOwner = (tabId: string) => `split:${tabId}`;

interface PaneTab {
  id: string;
  fileName: string;
  isDirty: boolean;
  revision: number;
}

export function SplitPane(props: SplitPaneProps) {
  const pane = useAppStoreRecords<PaneTab>((s) => {
    const tab = s.splitTabId === null ? undefined : s.tabs.find((t) => t.id === s.splitTabId);
    return tab ? [{ id: tab.id, fileName: tab.fileName, isDirty: tab.isDirty, revision: tab.revision }] : [];
  })[0];
  const others = useAppStoreRecords((s) =>
    s.tabs.filter((t) => t.id !== s.activeTabId).map((t) => ({ id: t.id, fileName: t.fileName })),
  );
  const dark = useAppStore((s) => s.darkMode);
  const dropHere = useAppStore((s) => pane !== undefined && s.hoveredDropTabId === pane.id);
  const hint = useAppStore((s) => (pane !== undefined && s.hoveredDropInsert?.tabId === pane.id ? s.hoveredDropInsert : null));

  const [page, setPage] = useState(1);
  const [count, setCount] = useState(1);
  const [zoom, setZoom] = useState(1);
  const [listShown, setListShown] = useState(true);
  const [thumbs, setThumbs] = useState<Record<number, string>>({});
  const [doc, setDoc] = useState<PDFDocumentProxy | null>(null);
  const holderRef = useRef<HTMLDivElement>(null);
  const propsRef = useRef(props);
  propsRef.current = props;

  const paneId = pane?.id ?? null;
  const revision = pane?.revision ?? 0;

  // Loading, each time the pane's document or its content changes. The
  // pictures go through the window's one drawing queue, under an owner of
  // their own: the main viewer showing the same tab drops its own work only.
  useEffect(() => {
    if (paneId === null) {
      setDoc((held) => {
        void held?.destroy();
        return null;
      });
      setThumbs({});
      return undefined;
    }
    const tab = appStore.getState().tabs.find((t) => t.id === paneId);
    if (!tab) return undefined;
    const owner = splitOwner(paneId);
    let current = true;
    let mine: PDFDocumentProxy | null = null;
    void (async () => {
      try {
        mine = await openPdfBytes(tab.pdfBytes).promise;
        if (!current) {
          void mine.destroy();
          return;
        }
        const loaded = mine;
        setDoc((held) => {
          if (held && held !== loaded) void held.destroy();
          return loaded;
        });
        setCount(loaded.numPages);
        setPage((p) => Math.min(Math.max(1, p), loaded.numPages));
        const made: Record<number, string> = {};
        const last = Math.min(loaded.numPages, SPLIT_THUMB_LIMIT);
        for (let n = 1; n <= last && current; n++) {
          const ticket = renderScheduler.schedule(owner, `${owner}:thumb:${n}`, PRIORITY_BACKGROUND, async (signal) => {
            const drawn = await drawPage(loaded, n, THUMB_SCALE, signal, 1);
            try {
              return drawn.canvas.toDataURL('image/jpeg', THUMB_QUALITY);
            } finally {
              releaseCanvas(drawn.canvas);
            }
          });
          made[n] = await ticket.promise;
          if (current && (n % THUMB_BATCH === 0 || n === last)) setThumbs({ ...made });
        }
      } catch {
        // The pane keeps what it shows. A document that did not load draws
        // nothing on a later change of page or zoom: the one held before is
        // let go (its picture stays until a load succeeds).
        if (!mine && current) {
          setDoc((held) => {
            void held?.destroy();
            return held;
          });
        }
      }
    })();
    return () => {
      current = false;
      renderScheduler.abortTab(owner);
    };
  }, [paneId, revision]);

  // Drawing the shown page.
  usePageDrawing({
    doc,
    tabId: paneId === null ? 'split' : splitOwner(paneId),
    pageNumber: doc ? Math.min(page, doc.numPages) : page,
    zoom,
    docReadyVersion: 0,
    drawn: paneId !== null,
    priority: PRIORITY_VISIBLE,
    canvasKey: paneId === null ? 'split:page' : `${splitOwner(paneId)}:page`,
    holderRef,
  });

  const { rootRef, drag, onPress } = usePageDrag({
    tabId: paneId,
    pageCount: count,
    ownPadX: 12,
    onClick: (p) => setPage(p),
    onDropOwn: (order, target) => {
      if (paneId === null) return;
      propsRef.current.onReorderPages(paneId, order, target);
      setPage(target);
    },
    onDropOther: (p, target, option) => {
      if (paneId !== null) propsRef.current.onTransferPage(paneId, p, target, option);
    },
  });

  if (!pane) return null;
  const store = () => appStore.getState();
  const label = drag ? splitDragLabel(drag) : null;

  return (
    <section
      className={`rz-split${dropHere ? ' rz-drop-ring' : ''}`}
      data-tab-id={pane.id}
      data-tab-name={pane.fileName}
      data-testid="split-pane"
    >
      <header className="rz-split-head">
        <button
          type="button"
          className="rz-icon-button"
          title={listShown ? 'Hide Right Sidebar' : 'Show Right Sidebar'}
          onClick={() => setListShown((v) => !v)}
        >
          {listShown ? <PanelRightClose size={14} /> : <PanelRightOpen size={14} />}
        </button>
        <select
          className="rz-split-select"
          value={pane.id}
          onChange={(e) => {
            store().setSplitTabId(e.target.value);
            setPage(1);
          }}
          data-testid="split-select"
        >
          {others.map((t) => (
            <option key={t.id} value={t.id}>
              {t.fileName}
            </option>
          ))}
        </select>
        {pane.isDirty && <span className="rz-split-dirty" title="Unsaved changes" />}
        <button type="button" className="rz-icon-button" disabled={page <= 1} onClick={() => setPage(page - 1)}>
          <ChevronLeft size={14} />
        </button>
        <span className="rz-split-page" data-testid="split-page">
          {page} / {count}
        </span>
        <button type="button" className="rz-icon-button" disabled={page >= count} onClick={() => setPage(page + 1)}>
          <ChevronRight size={14} />
        </button>
        <button type="button" className="rz-icon-button" onClick={() => setZoom(splitZoomOut)}>
          <ZoomOut size={14} />
        </button>
        <span className="rz-split-zoom">{Math.round(zoom * 100)}%</span>
        <button type="button" className="rz-icon-button" onClick={() => setZoom(splitZoomIn)}>
          <ZoomIn size={14} />
        </button>
        <button
          type="button"
          className="rz-icon-button"
          title="Swap to left pane (make active for editing)"
          onClick={() => store().setActiveTab(pane.id)}
        >
          <ArrowLeftRight size={14} />
        </button>
        <button type="button" className="rz-icon-button" title="Close Side-by-Side" onClick={() => store().setSplitTabId(null)}>
          <X size={14} />
        </button>
      </header>
      <div className="rz-split-body">
        {listShown && (
          <div ref={rootRef} className="rz-split-list" data-testid="split-list">
            <div className="rz-split-list-head">
              <span>Pages ({count})</span>
              <button type="button" className="rz-icon-button" title="Close Right Sidebar" onClick={() => setListShown(false)}>
                <X size={12} />
              </button>
            </div>
            {Array.from({ length: count }, (_, i) => i + 1).map((n) => {
              const replace = hint?.page === n && hint.position === 'replace';
              const look = replace
                ? 'replace'
                : drag?.ownTarget === n && drag.dragged !== n
                  ? 'target'
                  : n === page
                    ? 'current'
                    : 'plain';
              return (
                <div key={n} className="rz-split-entry">
                  {hint?.page === n && hint.position === 'before' && <div className="rz-drop-bar" />}
                  <div
                    className={`rz-split-box rz-look-${look}${drag?.dragged === n ? ' rz-dragged' : ''}`}
                    data-thumb-tab-id={pane.id}
                    data-thumb-tab-name={pane.fileName}
                    data-thumb-page={n}
                    onMouseDown={(e) => {
                      if ((e.target as Element).closest('button')) return;
                      onPress(n, e);
                    }}
                  >
                    {thumbs[n] ? <img src={thumbs[n]} alt="" draggable={false} /> : <span>{n}</span>}
                    {replace && <span className="rz-replace-badge">Replace Page {n}</span>}
                    <span className="rz-split-actions">
                      <button type="button" title="Rotate 90°" onClick={() => propsRef.current.onRotatePage(pane.id, n, 90)}>
                        <RotateCw size={11} />
                      </button>
                      {count > 1 && (
                        <button type="button" title="Delete Page" onClick={() => propsRef.current.onDeletePage(pane.id, n)}>
                          <Trash2 size={11} />
                        </button>
                      )}
                    </span>
                  </div>
                  {hint?.page === n && hint.position === 'after' && <div className="rz-drop-bar" />}
                  <div className={`rz-split-number${n === page ? ' rz-on' : ''}`}>{n}</div>
                </div>
              );
            })}
          </div>
        )}
        <div className={`rz-split-page-area${dark ? '' : ' rz-split-light'}`}>
          {dropHere && <div className="rz-drop-caption">Drop here to move page to {pane.fileName}</div>}
          <div ref={holderRef} className="rz-split-canvas" data-testid="split-canvas" />
        </div>
      </div>
      {drag && label && (
        <div className={`rz-drag-label rz-tone-${label.tone}`} style={{ left: drag.pointer.x + 14, top: drag.pointer.y + 14 }}>
          {label.text}
        </div>
      )}
    </section>
  );
}
