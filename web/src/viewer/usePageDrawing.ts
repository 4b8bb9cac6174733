// Keeps one page picture drawn in a holder element: drawn again when the
// document, page, zoom or document version changes, given back when the page
// is no longer to be drawn (scrolled far away in a long layout).
import type { PDFDocumentProxy } from 'pdfjs-dist';
import { useLayoutEffect, useRef, useState, useSyncExternalStore, type RefObject } from 'react';
import { offerDrawing, offerPicture, takeDrawing, takePicture, type ShownPicture } from './canvasHandover';
import { isDocumentGone, whileDocumentLives } from './documentLife';
import { devicePixelRatioOf, drawPage, releaseCanvas, turnDrawnPage, type DrawnPage } from './pageRendering';
import { shownTurn, subscribeTurns } from './pageTurns';
import { renderScheduler, type RenderPriority } from './renderScheduler';

export interface PageDrawingInput {
  doc: PDFDocumentProxy | null;
  tabId: string;
  pageNumber: number;
  zoom: number;
  docReadyVersion: number;
  /** False while the page is to show its placeholder only. */
  drawn: boolean;
  priority: RenderPriority;
  /** Names the canvas: a newer drawing of the same canvas replaces the older. */
  canvasKey: string;
  holderRef: RefObject<HTMLDivElement>;
  onDrawn?: (drawn: DrawnPage) => void;
  onFailed?: () => void;
  /** Called just before a newly drawn picture is shown (the long layouts let go of pages left behind). */
  beforeShown?: () => void;
}

export interface PageSize {
  width: number;
  height: number;
}

/** The page's size at scale 1 once it has been drawn; null before. */
export function usePageDrawing(input: PageDrawingInput): PageSize | null {
  const [size, setSize] = useState<PageSize | null>(null);
  const latest = useRef(input);
  latest.current = input;
  const { doc, tabId, pageNumber, zoom, docReadyVersion, drawn, canvasKey, holderRef } = input;
  // A page turned in the document kept open is drawn again turned; the others keep their pictures.
  const turn = useSyncExternalStore(
    (notify) => subscribeTurns(doc, notify),
    () => shownTurn(doc, pageNumber),
  );
  /** The picture the holder shows, offered to the next holder of the page when this one goes. */
  const shown = useRef<ShownPicture | null>(null);

  // Layout effects: a holder going away offers its picture before the one
  // taking its place looks for it, and neither shows a blank frame between.
  useLayoutEffect(() => {
    const holder = holderRef.current;
    const clear = () => {
      shown.current = null;
      if (!holder) return;
      for (const old of Array.from(holder.querySelectorAll('canvas'))) releaseCanvas(old);
      holder.replaceChildren();
      holder.removeAttribute('data-rendered');
    };
    const show = (picture: ShownPicture) => {
      if (!holder) return;
      clear();
      picture.drawn.canvas.className = 'rz-page-canvas';
      holder.appendChild(picture.drawn.canvas);
      holder.setAttribute('data-rendered', 'true');
      shown.current = picture;
      // Kept at scale 1, so a page given back keeps its place at any later zoom.
      setSize({ width: picture.drawn.viewport.width / zoom, height: picture.drawn.viewport.height / zoom });
      latest.current.onDrawn?.(picture.drawn);
    };
    if (!drawn) {
      const hadPicture = holder?.hasAttribute('data-rendered');
      clear();
      // The page's drawing instructions go too; drawing it again rebuilds them.
      if (hadPicture && doc && pageNumber >= 1 && pageNumber <= doc.numPages) {
        whileDocumentLives(doc, () => doc.getPage(pageNumber)).then((page) => page.cleanup(), () => {});
      }
      return;
    }
    // A document already replaced (its successor is on its way) draws
    // nothing more: the page keeps its picture until the new one is drawn.
    if (doc && isDocumentGone(doc)) return;
    // Without a document of its own the page shows nothing, never the picture
    // another document (or another tab) left in it.
    if (!doc || pageNumber < 1 || pageNumber > doc.numPages) {
      clear();
      return;
    }
    if (!holder) return;
    const pixelRatio = devicePixelRatioOf();
    // A page turned in the document kept open: the picture shown, turned.
    // A picture or drawing handed over in the commit that turned its page
    // shows it unturned: turned too, or drawn again.
    const before = shown.current;
    if (before && before.drawn.doc === doc && before.drawn.page.pageNumber === pageNumber && before.zoom === zoom && before.pixelRatio === pixelRatio && (before.drawn.turn ?? 0) !== turn) {
      const turned = turnDrawnPage(before.drawn, turn, zoom, pixelRatio);
      if (turned) {
        show({ drawn: turned, zoom, pixelRatio });
        return;
      }
    }
    const turnedAsShown = (page: DrawnPage) => (page.turn ?? 0) === turn;
    const handed = takePicture(doc, pageNumber, zoom, pixelRatio);
    if (handed) {
      const turned = turnedAsShown(handed.drawn) ? handed.drawn : turnDrawnPage(handed.drawn, turn, zoom, pixelRatio);
      if (turned !== handed.drawn) releaseCanvas(handed.drawn.canvas);
      if (turned) {
        show({ drawn: turned, zoom, pixelRatio });
        return;
      }
    }
    const draw = (signal: AbortSignal) => drawPage(doc, pageNumber, zoom, signal, pixelRatio, turn);
    const taken = takeDrawing(doc, pageNumber, zoom, pixelRatio);
    const ticket = taken?.ticket ?? renderScheduler.schedule(tabId, canvasKey, latest.current.priority, draw);
    if (taken) ticket.raise(latest.current.priority);
    let mine = true;
    let ended = false;
    ticket.promise
      .then((page) => {
        if (!mine || turnedAsShown(page)) return page;
        releaseCanvas(page.canvas);
        return renderScheduler.schedule(tabId, canvasKey, latest.current.priority, draw).promise;
      })
      .then(
        (page) => {
          ended = true;
          if (!mine) return;
          latest.current.beforeShown?.();
          show({ drawn: page, zoom, pixelRatio });
        },
        () => {
          ended = true;
          if (mine) latest.current.onFailed?.();
        },
      );
    return () => {
      mine = false;
      // Unfinished, the drawing is offered to the page's next holder in this commit.
      if (!ended) offerDrawing({ doc, pageNumber, zoom, pixelRatio, ticket });
    };
  }, [doc, tabId, pageNumber, zoom, turn, docReadyVersion, drawn, canvasKey, holderRef]);

  // The holder goes away with its component: its picture is offered to the
  // page's next holder, and every other canvas gives its pixels back.
  useLayoutEffect(() => {
    const holder = holderRef.current;
    return () => {
      const picture = shown.current;
      shown.current = null;
      if (!holder) return;
      for (const old of Array.from(holder.querySelectorAll('canvas'))) {
        if (picture && old === picture.drawn.canvas) offerPicture(picture);
        else releaseCanvas(old);
      }
    };
  }, [holderRef]);

  return size;
}
