// The current page: its picture, the covers over retyped text, the search
// hits, the text tool's blocks and the marks, stacked in that order, all in
// page fractions.
import type { PDFDocumentProxy } from 'pdfjs-dist';
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type MutableRefObject } from 'react';
import { classifyPdfFont } from '../text/fonts';
import { whileDocumentLives } from './documentLife';
import { AnnotationOverlay } from './AnnotationOverlay';
import { setPageBox } from './editingSession';
import { boxSize, useIsDrawn } from './PageCanvas';
import type { PageTextItem, PageViewportLike } from './pageGeometry';
import type { DrawnPage } from './pageRendering';
import type { DrawnPages } from './lazyPages';
import { PRIORITY_VISIBLE } from './renderScheduler';
import { searchHitBoxes } from './searchHits';
import { buildPageTextBlocks, textItemBlocks, type BlockItemInput, type PageTextBlocks } from './textBlocks';
import { usePageDrawing } from './usePageDrawing';

interface ActivePageProps {
  doc: PDFDocumentProxy | null;
  tabId: string;
  pageNumber: number;
  zoom: number;
  docReadyVersion: number;
  searchQuery: string;
  lazy: DrawnPages | null;
  standInSize: { width: number; height: number } | null;
  canvasRefOut?: MutableRefObject<HTMLCanvasElement | null>;
  onPainted: () => void;
  onHitCount: (count: number) => void;
  /** The page became current by the user's scrolling: its hits do not pull the view away. */
  followedByScroll?: boolean;
  /** Called before the view is scrolled to a hit. */
  onRevealScroll?: () => void;
}

interface PageText {
  items: PageTextItem[];
  viewport: PageViewportLike;
  zoom: number;
}

const NO_BLOCKS: PageTextBlocks = { lines: [], paragraphs: [] };

/** The loaded font's own PDF name when pdf.js holds it, else the item's font id. */
function resolvedFontName(page: DrawnPage['page'], fontName: string): string {
  try {
    if (fontName && page.commonObjs.has(fontName)) {
      const font = page.commonObjs.get(fontName) as { name?: string } | null;
      if (font?.name) return font.name;
    }
  } catch {
    // Keep the item's own name.
  }
  return fontName;
}

export function ActivePage(props: ActivePageProps) {
  const { doc, tabId, pageNumber, zoom, docReadyVersion, searchQuery, lazy, standInSize, onPainted, onHitCount } = props;
  const holderRef = useRef<HTMLDivElement>(null);
  const canvasRef = useRef<HTMLCanvasElement | null>(null);
  const hitsRef = useRef<HTMLDivElement>(null);
  const pass = useRef(0);
  const [box, setBox] = useState<{ width: number; height: number } | null>(null);
  const [text, setText] = useState<PageText | null>(null);
  const [blocks, setBlocks] = useState<PageTextBlocks>(NO_BLOCKS);
  const drawn = useIsDrawn(lazy, pageNumber);
  const latest = useRef(props);
  latest.current = props;

  const onDrawn = useCallback(
    (page: DrawnPage) => {
      const mine = ++pass.current;
      canvasRef.current = page.canvas;
      if (latest.current.canvasRefOut) latest.current.canvasRefOut.current = page.canvas;
      setBox({ width: page.viewport.width, height: page.viewport.height });
      setPageBox(page.viewport.width, page.viewport.height);
      latest.current.onPainted();
      const drawnZoom = latest.current.zoom;
      whileDocumentLives(page.doc, () => page.page.getTextContent())
        .then((content) => {
          if (mine !== pass.current) return;
          const styles = content.styles as Record<string, { fontFamily?: string }>;
          const items = (content.items as PageTextItem[]).filter((item) => typeof item.str === 'string');
          const inputs: BlockItemInput[] = items.map((item) => ({
            ...item,
            resolvedFontName: resolvedFontName(page.page, item.fontName ?? ''),
            familyHint: styles[item.fontName ?? '']?.fontFamily ?? '',
          }));
          setBlocks(buildPageTextBlocks(textItemBlocks(inputs, page.viewport, drawnZoom, classifyPdfFont)));
          setText({ items, viewport: page.viewport, zoom: drawnZoom });
        })
        .catch(() => {
          // The page keeps the blocks it had.
        });
    },
    [],
  );

  // A new page or document shows nothing of the old one's text. Before the
  // drawing below, which may show a picture (and read its text) at once.
  useLayoutEffect(() => {
    pass.current++;
    setText(null);
    setBlocks(NO_BLOCKS);
    if (!doc) {
      // The page export must not take the picture of a document no longer shown.
      canvasRef.current = null;
      if (latest.current.canvasRefOut) latest.current.canvasRefOut.current = null;
    }
  }, [doc, pageNumber]);

  usePageDrawing({
    doc,
    tabId,
    pageNumber,
    zoom,
    docReadyVersion,
    drawn,
    priority: PRIORITY_VISIBLE,
    // The page's own key, as the plain page uses: a drawing moving between them keeps it.
    canvasKey: `${tabId}:page:${pageNumber}`,
    holderRef,
    onDrawn,
    onFailed: onPainted,
    beforeShown: lazy?.settle,
  });

  const hits = useMemo(
    () => (text ? searchHitBoxes(text.items, searchQuery, text.viewport, text.zoom) : []),
    [text, searchQuery],
  );

  // The first hit is brought into view, except on a page the user scrolled
  // to, where only a new query does that.
  const revealedQuery = useRef(searchQuery);
  useEffect(() => {
    onHitCount(hits.length);
    const newQuery = revealedQuery.current !== searchQuery;
    revealedQuery.current = searchQuery;
    if (hits.length === 0 || (latest.current.followedByScroll && !newQuery)) return;
    const frame = requestAnimationFrame(() => {
      latest.current.onRevealScroll?.();
      hitsRef.current?.firstElementChild?.scrollIntoView({ behavior: 'smooth', block: 'center', inline: 'center' });
    });
    return () => cancelAnimationFrame(frame);
  }, [hits, onHitCount]);

  const shown = box ?? boxSize(standInSize, zoom);
  return (
    <div
      className="rz-page rz-page-active"
      data-page-number={pageNumber}
      data-testid="active-page"
      style={{ width: shown.width, height: shown.height }}
    >
      <div ref={holderRef} className="rz-page-holder" data-testid="page-canvas" />
      <div ref={hitsRef} className="rz-search-hits">
        {hits.map((hit, index) => (
          <div
            key={index}
            className="rz-search-hit"
            style={{ left: `${hit.left * 100}%`, top: `${hit.top * 100}%`, width: `${hit.width * 100}%`, height: `${hit.height * 100}%` }}
          />
        ))}
      </div>
      <AnnotationOverlay
        pageNumber={pageNumber}
        zoom={zoom}
        pageWidth={shown.width}
        pageHeight={shown.height}
        lines={blocks.lines}
        paragraphs={blocks.paragraphs}
        canvasRef={canvasRef}
      />
    </div>
  );
}
