// The central area: the start screen without a document, otherwise the
// active document's pages in the chosen layout, with the active page carrying
// the marks. The viewer only reads the store and calls its actions; pdf.js
// objects stay here, keyed by tab id and revision.
import type { PDFDocumentProxy } from 'pdfjs-dist';
import { memo, useCallback, useEffect, useMemo, useRef, useState, type MutableRefObject } from 'react';
import { selectActiveTab } from '../state/selectors';
import { appStore, useAppStore } from '../state/store';
import { ActivePage } from './ActivePage';
import type { OutlineEntry } from './documentFacts';
import { useFollowScroll } from './followScroll';
import { PageCanvas } from './PageCanvas';
import { ScannedBanner } from './ScannedBanner';
import { StartScreen } from './StartScreen';
import { TextEditBar } from './TextEditBar';
import type { DrawnPages } from './lazyPages';
import { useLazyLayout } from './useLazyLayout';
import { useMarkKeys, useWheelZoom } from './viewerInput';
import { useOpenDocument, type ThumbnailMap } from './useOpenDocument';
import { viewLayout } from './viewModes';
import './viewer.css';

export interface PageViewerProps {
  onOpenPdf?: () => void;
  onNewBlankPdf?: () => void;
  onImagesToPdf?: () => void;
  /** `tabId`: whose document they show (null: no document). */
  onThumbnailsReady?: (thumbnails: ThumbnailMap, tabId: string | null) => void;
  onOutlineReady?: (outline: OutlineEntry[], tabId: string | null) => void;
  onDocumentShown?: (tabId: string) => void;
  canvasRefOut?: MutableRefObject<HTMLCanvasElement | null>;
}

/** What every page slot of the layout shows alike. */
interface SlotShared {
  doc: PDFDocumentProxy | null;
  tabId: string;
  zoom: number;
  docReadyVersion: number;
  lazy: DrawnPages | null;
  observe: (element: HTMLElement | null) => void;
  standInSize: { width: number; height: number } | null;
  onActivate: (page: number) => void;
}

/** What only the current page's slot is given. */
interface ActiveSlotProps {
  searchQuery: string;
  canvasRefOut?: MutableRefObject<HTMLCanvasElement | null>;
  onPainted: () => void;
  onHitCount: (count: number) => void;
  followedByScroll: boolean;
  onRevealScroll: () => void;
}

/** One page of the layout: the active page when it is the current one, else a plain page. */
const PageSlot = memo(function PageSlot({ page, shared, active }: { page: number; shared: SlotShared; active: ActiveSlotProps | null }) {
  const { doc, tabId, zoom, docReadyVersion, lazy, observe, standInSize, onActivate } = shared;
  return (
    <div ref={observe} className="rz-page-slot" data-page-number={page}>
      {active ? (
        <ActivePage
          doc={doc}
          tabId={tabId}
          pageNumber={page}
          zoom={zoom}
          docReadyVersion={docReadyVersion}
          lazy={lazy}
          standInSize={standInSize}
          {...active}
        />
      ) : (
        <PageCanvas
          doc={doc}
          tabId={tabId}
          pageNumber={page}
          zoom={zoom}
          docReadyVersion={docReadyVersion}
          onActivate={onActivate}
          lazy={lazy}
          standInSize={standInSize}
        />
      )}
    </div>
  );
});

/** Slots rendered by one `SlotRun`: a page change re-renders the runs of the two pages, not every slot. */
const SLOTS_PER_RUN = 32;

/** Consecutive slots of the layout; given the active page only when it holds it. */
const SlotRun = memo(function SlotRun({ pages, shared, activePage, active }: { pages: readonly number[]; shared: SlotShared; activePage: number; active: ActiveSlotProps | null }) {
  return pages.map((page) => <PageSlot key={page} page={page} shared={shared} active={page === activePage ? active : null} />);
});

export function PageViewer(props: PageViewerProps) {
  const tabId = useAppStore((s) => s.activeTabId);
  const revision = useAppStore((s) => selectActiveTab(s)?.revision ?? 0);
  const pdfBytes = useAppStore((s) => selectActiveTab(s)?.pdfBytes ?? null);
  const filePath = useAppStore((s) => selectActiveTab(s)?.filePath ?? '');
  const currentPage = useAppStore((s) => selectActiveTab(s)?.currentPage ?? 1);
  const numPages = useAppStore((s) => selectActiveTab(s)?.numPages ?? 1);
  const zoom = useAppStore((s) => selectActiveTab(s)?.zoom ?? 1);
  const searchQuery = useAppStore((s) => selectActiveTab(s)?.searchQuery ?? '');
  const viewMode = useAppStore((s) => s.viewMode);
  const darkMode = useAppStore((s) => s.darkMode);
  const textTool = useAppStore((s) => s.activeTool === 'text');
  const [scrollArea, setScrollArea] = useState<HTMLDivElement | null>(null);
  const [pagesBox, setPagesBox] = useState<HTMLDivElement | null>(null);
  const [hitCount, setHitCount] = useState(0);
  const clickedPage = useRef<number | null>(null);
  /** The page made current by the user's scrolling (until another page is). */
  const followedPage = useRef<{ tabId: string; page: number } | null>(null);
  const shownLayout = useRef('');

  const hasTab = tabId !== null && pdfBytes !== null;
  const opened = useOpenDocument(
    hasTab ? { id: tabId, revision, pdfBytes, filePath } : null,
    {
      setNumPages: (id, count, bytes) => appStore.getState().setNumPages(id, count, bytes),
      showError: (message) => appStore.getState().showToast(message, 'error'),
      onThumbnailsReady: props.onThumbnailsReady,
      onOutlineReady: props.onOutlineReady,
      onDocumentShown: props.onDocumentShown,
    },
  );
  // Pages are drawn from the document of the tab shown, never another tab's.
  const doc = opened.docTabId === tabId ? opened.doc : null;
  const pageCount = doc?.numPages ?? numPages;
  const layout = viewLayout(viewMode, currentPage, pageCount);
  const current = Math.min(Math.max(1, currentPage), Math.max(1, pageCount));
  const lazy = useLazyLayout(layout.allPages, scrollArea, `${tabId}:${revision}:${layout.arrangement}`);

  useWheelZoom();
  useMarkKeys();

  const activate = useCallback((page: number) => {
    clickedPage.current = page;
    appStore.getState().setCurrentPage(page);
  }, []);

  const follower = useFollowScroll(
    scrollArea,
    pagesBox,
    layout.allPages,
    layout.arrangement === 'grid' ? 2 : 1,
    () => selectActiveTab(appStore.getState())?.currentPage ?? 1,
    (page) => {
      const { activeTabId, setCurrentPage } = appStore.getState();
      if (activeTabId === null) return;
      followedPage.current = { tabId: activeTabId, page };
      setCurrentPage(page);
    },
  );
  const followed = followedPage.current?.tabId === tabId && followedPage.current.page === current;

  // Going to a page from elsewhere (the status bar, a bookmark, a search, the
  // presentation) brings it into view in the long layouts, and shows the top
  // of the new page or layout in the others; a click on a page of the layout
  // itself, or the scrolling that made a page current, moves nothing.
  useEffect(() => {
    const clicked = clickedPage.current;
    clickedPage.current = null;
    const layoutKey = `${tabId}:${layout.arrangement}:${layout.allPages}`;
    const sameLayout = shownLayout.current === layoutKey;
    shownLayout.current = layoutKey;
    const byScroll = sameLayout && followedPage.current?.tabId === tabId && followedPage.current.page === current;
    if (!byScroll) followedPage.current = null;
    if (!scrollArea || byScroll || clicked === current) return;
    const frame = requestAnimationFrame(() => {
      follower.markOwnScroll();
      if (layout.allPages) {
        scrollArea.querySelector<HTMLElement>(`.rz-page-slot[data-page-number="${current}"]`)?.scrollIntoView({ block: 'start' });
      } else {
        scrollArea.scrollTop = 0;
        scrollArea.scrollLeft = 0;
      }
    });
    return () => cancelAnimationFrame(frame);
  }, [current, layout.allPages, layout.arrangement, scrollArea, tabId]);

  // A change of the current page re-renders only the two slots it concerns,
  // not every slot of a long layout.
  const slotShared = useMemo<SlotShared>(
    () => ({
      doc,
      tabId: tabId ?? '',
      zoom,
      docReadyVersion: opened.docReadyVersion,
      lazy: lazy.pages,
      observe: lazy.observe,
      standInSize: opened.firstPageSize,
      onActivate: activate,
    }),
    [doc, tabId, zoom, opened.docReadyVersion, lazy.pages, lazy.observe, opened.firstPageSize, activate],
  );
  // The long layouts' page list is the same whichever page is current.
  const pagesKey = layout.allPages ? `all:${layout.pages.length}` : layout.pages.join(',');
  const runs = useMemo(() => {
    const list: number[][] = [];
    for (let i = 0; i < layout.pages.length; i += SLOTS_PER_RUN) list.push(layout.pages.slice(i, i + SLOTS_PER_RUN));
    return list;
  }, [pagesKey]);
  const activeProps: ActiveSlotProps = {
    searchQuery,
    canvasRefOut: props.canvasRefOut,
    onPainted: opened.notifyPainted,
    onHitCount: setHitCount,
    followedByScroll: followed,
    onRevealScroll: follower.markOwnScroll,
  };

  if (!hasTab) {
    return (
      <div className="rz-viewer" data-testid="page-viewer">
        <StartScreen
          darkMode={darkMode}
          onOpenPdf={props.onOpenPdf}
          onNewBlankPdf={props.onNewBlankPdf}
          onMergePdfs={() => appStore.getState().setActiveModal('merge')}
          onImagesToPdf={props.onImagesToPdf}
        />
      </div>
    );
  }

  return (
    <div className="rz-viewer" data-testid="page-viewer">
      <div
        ref={setScrollArea}
        className="rz-viewer-scroll"
        data-testid="viewer-scroll"
        data-view-mode={viewMode}
        data-scanned-checked={opened.scannedCheckedFor === tabId ? 'true' : undefined}
      >
        <div className="rz-viewer-bars">
          {searchQuery.trim() !== '' && (
            <div className="rz-viewer-bar rz-search-pill rz-keep-dark" data-testid="search-pill">
              Matches on page {current}: <b className="rz-search-count">{hitCount}</b>
            </div>
          )}
          {textTool && <TextEditBar />}
          {opened.scannedShown && (
            <ScannedBanner
              onRunOcr={() => {
                opened.dismissScanned();
                appStore.getState().setActiveModal('ocr');
              }}
              onDismiss={opened.dismissScanned}
            />
          )}
        </div>
        <div ref={setPagesBox} className={`rz-pages rz-pages-${layout.arrangement}`}>
          {runs.map((pages) => {
            const holdsActive = pages.includes(current);
            return (
              <SlotRun
                key={pages[0]}
                pages={pages}
                shared={slotShared}
                activePage={holdsActive ? current : 0}
                active={holdsActive ? activeProps : null}
              />
            );
          })}
        </div>
      </div>
    </div>
  );
}
