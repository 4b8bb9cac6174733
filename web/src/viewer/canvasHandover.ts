// A page picture whose component goes away (the current page becoming a
// plain page of the layout and its neighbour the current one, as the user
// scrolls) is offered to whoever shows the same page next, within the same
// commit: the picture moves instead of being drawn twice. Pictures nobody
// takes are given back. A picture still being drawn moves the same way, so
// the page drawn ahead that scrolling makes current is not started again;
// drawings nobody takes are cancelled.
import { releaseCanvas, type DrawnPage } from './pageRendering';
import type { RenderTicket } from './renderScheduler';

export interface ShownPicture {
  drawn: DrawnPage;
  zoom: number;
  pixelRatio: number;
}

const offers: ShownPicture[] = [];
let sweep: ReturnType<typeof setTimeout> | null = null;

export function offerPicture(picture: ShownPicture): void {
  offers.push(picture);
  sweep ??= setTimeout(() => {
    sweep = null;
    for (const left of offers.splice(0)) releaseCanvas(left.drawn.canvas);
  }, 0);
}

/** The offered picture of that page of that document at that scale, taken out of the offers. */
export function takePicture(doc: DrawnPage['doc'], pageNumber: number, zoom: number, pixelRatio: number): ShownPicture | null {
  const at = offers.findIndex(
    (o) => o.drawn.doc === doc && o.drawn.page.pageNumber === pageNumber && o.zoom === zoom && o.pixelRatio === pixelRatio,
  );
  return at < 0 ? null : offers.splice(at, 1)[0];
}

/** Offers not taken yet, for the tests. */
export const offeredCount = () => offers.length;

export interface PendingPicture {
  doc: DrawnPage['doc'];
  pageNumber: number;
  zoom: number;
  pixelRatio: number;
  ticket: RenderTicket<DrawnPage>;
}

const pending: PendingPicture[] = [];
let pendingSweep: ReturnType<typeof setTimeout> | null = null;

export function offerDrawing(drawing: PendingPicture): void {
  pending.push(drawing);
  pendingSweep ??= setTimeout(() => {
    pendingSweep = null;
    for (const left of pending.splice(0)) left.ticket.cancel();
  }, 0);
}

/** The offered drawing of that page of that document at that scale, taken out of the offers. */
export function takeDrawing(doc: DrawnPage['doc'], pageNumber: number, zoom: number, pixelRatio: number): PendingPicture | null {
  const at = pending.findIndex((o) => o.doc === doc && o.pageNumber === pageNumber && o.zoom === zoom && o.pixelRatio === pixelRatio);
  return at < 0 ? null : pending.splice(at, 1)[0];
}
