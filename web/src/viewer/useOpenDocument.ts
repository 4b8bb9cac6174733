// The active tab's pdf.js document: opened once per tab id and revision,
// shared by every page of the viewer, destroyed when another one opens or
// the viewer goes away. Each opening also runs the scanned test, reads the
// outline and makes the sidebar's thumbnails, in that order, once the frame
// showing the current page is out, so none of it delays the first picture.
import type { PDFDocumentProxy } from 'pdfjs-dist';
import { useCallback, useEffect, useRef, useState } from 'react';
import { looksScanned, readOutline, visibleTextLength, type OutlineEntry } from './documentFacts';
import { errorText } from '../shared/errorText';
import { openPdfBytes, openPdfBytesAlone } from '../shared/pdfjs';
import { whileDocumentLives } from './documentLife';
import { drawPage, releaseCanvas } from './pageRendering';
import { PRIORITY_BACKGROUND, renderScheduler } from './renderScheduler';

export type ThumbnailMap = Record<number, string>;

export const THUMBNAIL_PAGES = 40;
export const THUMBNAIL_SCALE = 0.25;
/** The longest the background work waits for the first picture of an opened document. */
const FIRST_PAINT_WAIT_MS = 3000;

export interface OpenDocumentTab {
  id: string;
  revision: number;
  pdfBytes: Uint8Array;
  filePath: string;
}

export interface OpenDocumentCallbacks {
  /** The page count of the bytes opened for the tab. */
  setNumPages(tabId: string, count: number, pdfBytes: Uint8Array): void;
  showError(message: string): void;
  /** `tabId`: the tab the thumbnails belong to, null when none is shown. */
  onThumbnailsReady?(thumbnails: ThumbnailMap, tabId: string | null): void;
  onOutlineReady?(outline: OutlineEntry[], tabId: string | null): void;
  /**
   * The tab's document is on screen (its current page drawn, or given up
   * on): what waits for the first picture may start.
   */
  onDocumentShown?(tabId: string): void;
}

export interface OpenDocument {
  doc: PDFDocumentProxy | null;
  /** The tab the open document belongs to. */
  docTabId: string | null;
  /** Raised each time a document has finished opening. */
  docReadyVersion: number;
  /** Page 1's size at scale 1, the stand-in size of pages not drawn yet. */
  firstPageSize: { width: number; height: number } | null;
  scannedShown: boolean;
  /** The tab whose scanned test has ended (the banner shown or not); null while it runs. */
  scannedCheckedFor: string | null;
  dismissScanned(): void;
  /** Called by the active page once its picture is drawn (or could not be). */
  notifyPainted(): void;
}

/** Whether work for the tab's document can be scheduled under this owner name. */
export const renderOwner = (tabId: string) => tabId;

/**
 * The first pages' thumbnails, drawn from a document of their own in a worker
 * ended with the run, and each page's decoded pictures given back as soon as
 * its thumbnail is made: a scan's pages each decode to megabytes the
 * thumbnails need only for a moment.
 */
async function makeThumbnails(bytes: Uint8Array, tabId: string, isCurrent: () => boolean): Promise<ThumbnailMap | null> {
  const thumbnails: ThumbnailMap = {};
  const alone = openPdfBytesAlone(bytes);
  try {
    const doc = await alone.task.promise;
    const count = Math.min(doc.numPages, THUMBNAIL_PAGES);
    for (let page = 1; page <= count; page++) {
      if (!isCurrent()) return null;
      const ticket = renderScheduler.schedule(renderOwner(tabId), `${tabId}:thumb:${page}`, PRIORITY_BACKGROUND, async (signal) => {
        const drawn = await drawPage(doc, page, THUMBNAIL_SCALE, signal, 1);
        try {
          return drawn.canvas.toDataURL('image/jpeg', 0.7);
        } finally {
          releaseCanvas(drawn.canvas);
          drawn.page.cleanup();
        }
      });
      thumbnails[page] = await ticket.promise;
    }
    return isCurrent() ? thumbnails : null;
  } finally {
    void alone.destroy();
  }
}

export function useOpenDocument(tab: OpenDocumentTab | null, callbacks: OpenDocumentCallbacks): OpenDocument {
  const [doc, setDoc] = useState<PDFDocumentProxy | null>(null);
  const [docTabId, setDocTabId] = useState<string | null>(null);
  const [docReadyVersion, setDocReadyVersion] = useState(0);
  const [firstPageSize, setFirstPageSize] = useState<{ width: number; height: number } | null>(null);
  const [scannedShown, setScannedShown] = useState(false);
  const [scannedCheckedFor, setScannedCheckedFor] = useState<string | null>(null);
  const dismissed = useRef(new Set<string>());
  const openDoc = useRef<PDFDocumentProxy | null>(null);
  const painted = useRef<(() => void) | null>(null);
  const latest = useRef({ tab, callbacks });
  latest.current = { tab, callbacks };

  const tabId = tab?.id ?? null;
  const revision = tab?.revision ?? 0;

  useEffect(() => {
    let current = true;
    const isCurrent = () => current;
    const { tab: opening, callbacks: report } = latest.current;
    let opened: PDFDocumentProxy | null = null;
    let shown = false;

    const replaceOpenDocument = (next: PDFDocumentProxy | null) => {
      const previous = openDoc.current;
      openDoc.current = next;
      if (previous && previous !== next) void previous.destroy();
    };

    if (!opening) {
      replaceOpenDocument(null);
      setDoc(null);
      setDocTabId(null);
      setScannedShown(false);
      setScannedCheckedFor(null);
      report.onThumbnailsReady?.({}, null);
      report.onOutlineReady?.([], null);
      return () => {
        current = false;
      };
    }

    // Settled once the frame that carries the page has been shown (work
    // started from a frame callback would still hold that frame back), or
    // once the document is known not to show.
    let settlePaint!: () => void;
    const firstPaint = new Promise<void>((resolve) => {
      settlePaint = resolve;
    });
    const onPainted = () => {
      if (painted.current === onPainted) painted.current = null;
      requestAnimationFrame(() => setTimeout(settlePaint, 0));
    };
    painted.current = onPainted;
    void firstPaint.then(() => {
      if (current) latest.current.callbacks.onDocumentShown?.(opening.id);
    });

    (async () => {
      try {
        const loaded = await openPdfBytes(opening.pdfBytes).promise;
        if (!current) {
          void loaded.destroy();
          return;
        }
        opened = loaded;
        const firstPage = await whileDocumentLives(loaded, () => loaded.getPage(1));
        if (!current) return;
        const size = firstPage.getViewport({ scale: 1 });
        replaceOpenDocument(loaded);
        shown = true;
        setDoc(loaded);
        setDocTabId(opening.id);
        setFirstPageSize({ width: size.width, height: size.height });
        report.setNumPages(opening.id, loaded.numPages, opening.pdfBytes);
        setScannedShown(false);
        setScannedCheckedFor(null);
        setDocReadyVersion((v) => v + 1);
        // The current page may not be drawn at all (outside the drawn range of
        // a long layout). Counted from here, as a slow opening is no reason to
        // start the background work before the page is up.
        setTimeout(settlePaint, FIRST_PAINT_WAIT_MS);

        await firstPaint;
        if (!current) return;

        const remembered = dismissed.current.has(opening.id) || (!!opening.filePath && dismissed.current.has(opening.filePath));
        if (!remembered) {
          try {
            const length = await whileDocumentLives(loaded, () => visibleTextLength(loaded, isCurrent));
            if (current && looksScanned(length)) setScannedShown(true);
          } catch {
            // A document whose text cannot be read is simply not called scanned.
          }
        }
        if (!current) return;
        setScannedCheckedFor(opening.id);

        const outline = await whileDocumentLives(loaded, () => readOutline(loaded));
        if (!current) return;
        report.onOutlineReady?.(outline, opening.id);

        // Thumbnails are made only for someone who shows them.
        if (report.onThumbnailsReady) {
          const thumbnails = await makeThumbnails(opening.pdfBytes, opening.id, isCurrent);
          if (thumbnails && current) report.onThumbnailsReady(thumbnails, opening.id);
        }
      } catch (error) {
        settlePaint();
        if (!current) return;
        if (!shown) {
          // The tab's bytes do not open: what is shown of the document before
          // (its pages, thumbnails and outline) is not this tab's content.
          replaceOpenDocument(null);
          setDoc(null);
          setDocTabId(null);
          setFirstPageSize(null);
          report.onThumbnailsReady?.({}, opening.id);
          report.onOutlineReady?.([], opening.id);
        }
        report.showError(`Failed to render PDF: ${errorText(error)}`);
      }
    })();

    return () => {
      current = false;
      painted.current = null;
      renderScheduler.abortTab(renderOwner(opening.id));
      if (opened) {
        if (openDoc.current === opened) openDoc.current = null;
        void opened.destroy();
      }
    };
  }, [tabId, revision]);

  // The viewer going away takes its document with it.
  useEffect(
    () => () => {
      void openDoc.current?.destroy();
      openDoc.current = null;
    },
    [],
  );

  const dismissScanned = useCallback(() => {
    const { tab: shown } = latest.current;
    if (shown) {
      dismissed.current.add(shown.id);
      if (shown.filePath) dismissed.current.add(shown.filePath);
    }
    setScannedShown(false);
  }, []);

  const notifyPainted = useCallback(() => painted.current?.(), []);

  return { doc, docTabId, docReadyVersion, firstPageSize, scannedShown, scannedCheckedFor, dismissScanned, notifyPainted };
}
