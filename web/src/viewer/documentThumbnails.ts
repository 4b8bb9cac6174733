// The sidebar's thumbnails of a document: the first pages drawn small, and
// the same pictures turned for pages turned since, without drawing anything
// again.
import { releaseFreedMemory } from '../backend';
import { openPdfBytesAlone } from '../shared/pdfjs';
import { drawPage, releaseCanvas } from './pageRendering';
import type { PageTurns } from './pageTurns';
import { PRIORITY_BACKGROUND, renderScheduler } from './renderScheduler';

export type ThumbnailMap = Record<number, string>;

export const THUMBNAIL_PAGES = 40;
export const THUMBNAIL_SCALE = 0.25;
const THUMBNAIL_TYPE = 'image/jpeg';
const THUMBNAIL_QUALITY = 0.7;

/**
 * The first pages' thumbnails, drawn from a document of their own in a worker
 * ended with the run, and each page's decoded pictures given back as soon as
 * its thumbnail is made: a scan's pages each decode to megabytes the
 * thumbnails need only for a moment. Null when the run stops being current.
 */
export async function makeThumbnails(bytes: Uint8Array, owner: string, isCurrent: () => boolean): Promise<ThumbnailMap | null> {
  const thumbnails: ThumbnailMap = {};
  const alone = openPdfBytesAlone(bytes);
  try {
    const doc = await alone.task.promise;
    const count = Math.min(doc.numPages, THUMBNAIL_PAGES);
    for (let page = 1; page <= count; page++) {
      if (!isCurrent()) return null;
      const ticket = renderScheduler.schedule(owner, `${owner}:thumb:${page}`, PRIORITY_BACKGROUND, async (signal) => {
        const drawn = await drawPage(doc, page, THUMBNAIL_SCALE, signal, 1);
        try {
          return drawn.canvas.toDataURL(THUMBNAIL_TYPE, THUMBNAIL_QUALITY);
        } finally {
          releaseCanvas(drawn.canvas);
          drawn.page.cleanup();
        }
      });
      thumbnails[page] = await ticket.promise;
    }
    return isCurrent() ? thumbnails : null;
  } finally {
    // The run's garbage (each page's decoded pictures, the worker's heap)
    // is given back once the worker is gone.
    void alone.destroy().then(releaseFreedMemory, releaseFreedMemory);
  }
}

/** The picture turned clockwise by `degrees` (90, 180 or 270), as a thumbnail of the same kind. */
export async function turnPicture(dataUrl: string, degrees: number): Promise<string> {
  const image = new Image();
  image.src = dataUrl;
  await image.decode();
  const across = degrees === 90 || degrees === 270;
  const canvas = document.createElement('canvas');
  canvas.width = across ? image.naturalHeight : image.naturalWidth;
  canvas.height = across ? image.naturalWidth : image.naturalHeight;
  const context = canvas.getContext('2d');
  if (!context) throw new Error('The thumbnail cannot be turned: no canvas context');
  context.translate(canvas.width / 2, canvas.height / 2);
  context.rotate((degrees * Math.PI) / 180);
  context.drawImage(image, -image.naturalWidth / 2, -image.naturalHeight / 2);
  try {
    return canvas.toDataURL(THUMBNAIL_TYPE, THUMBNAIL_QUALITY);
  } finally {
    releaseCanvas(canvas);
  }
}

/**
 * The thumbnails of the document with `turns` applied to those drawn
 * unturned (`drawn`). Turned pictures are kept in `cache`, so turning a
 * page back and forth makes each picture once.
 */
export async function turnedThumbnails(
  drawn: ThumbnailMap,
  turns: PageTurns,
  cache: Map<string, string>,
  turn: (dataUrl: string, degrees: number) => Promise<string> = turnPicture,
): Promise<ThumbnailMap> {
  const out: ThumbnailMap = { ...drawn };
  for (const [page, degrees] of turns) {
    const upright = drawn[page];
    if (upright === undefined || degrees === 0) continue;
    const key = `${page}:${degrees}`;
    let picture = cache.get(key);
    if (picture === undefined) {
      picture = await turn(upright, degrees);
      cache.set(key, picture);
    }
    out[page] = picture;
  }
  return out;
}
