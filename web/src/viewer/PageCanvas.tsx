import type { PDFDocumentProxy } from 'pdfjs-dist';
import { memo, useRef, useSyncExternalStore } from 'react';
import type { DrawnPages } from './lazyPages';
import { PRIORITY_NEAR, PRIORITY_VISIBLE } from './renderScheduler';
import { usePageDrawing } from './usePageDrawing';

/** The size a page shows before anything is known of it, CSS pixels. */
export const PLACEHOLDER_SIZE = { width: 420, height: 594 };

interface PageCanvasProps {
  doc: PDFDocumentProxy | null;
  tabId: string;
  pageNumber: number;
  zoom: number;
  docReadyVersion: number;
  onActivate: (pageNumber: number) => void;
  /** In the long layouts: which pages hold a picture; null draws always. */
  lazy: DrawnPages | null;
  /** The size at scale 1 to show until the page is drawn (page 1's). */
  standInSize: { width: number; height: number } | null;
}

const alwaysDrawn = () => () => {};

/** A page's box on screen: its size at scale 1 times the zoom, or the placeholder. */
export function boxSize(sizeAtScale1: { width: number; height: number } | null, zoom: number) {
  return sizeAtScale1 ? { width: sizeAtScale1.width * zoom, height: sizeAtScale1.height * zoom } : PLACEHOLDER_SIZE;
}

export function useIsDrawn(lazy: DrawnPages | null, pageNumber: number): boolean {
  return useSyncExternalStore(
    lazy ? (notify) => lazy.subscribe(pageNumber, notify) : alwaysDrawn,
    () => (lazy ? lazy.isDrawn(pageNumber) : true),
  );
}

/** A page other than the active one: its picture only, a click makes it active. */
export const PageCanvas = memo(function PageCanvas(props: PageCanvasProps) {
  const { doc, tabId, pageNumber, zoom, docReadyVersion, onActivate, lazy, standInSize } = props;
  const holderRef = useRef<HTMLDivElement>(null);
  const drawn = useIsDrawn(lazy, pageNumber);
  const size = usePageDrawing({
    doc,
    tabId,
    pageNumber,
    zoom,
    docReadyVersion,
    drawn,
    priority: lazy && !lazy.isVisible(pageNumber) ? PRIORITY_NEAR : PRIORITY_VISIBLE,
    canvasKey: `${tabId}:page:${pageNumber}`,
    holderRef,
    beforeShown: lazy?.settle,
  });
  const shown = boxSize(size ?? standInSize, zoom);
  return (
    <div
      className="rz-page rz-page-passive"
      data-page-number={pageNumber}
      style={{ width: shown.width, height: shown.height }}
      title={`Click to activate & edit Page ${pageNumber}`}
      onClick={() => onActivate(pageNumber)}
    >
      <div ref={holderRef} className="rz-page-holder" />
      <span className="rz-page-label">Page {pageNumber}</span>
    </div>
  );
});
