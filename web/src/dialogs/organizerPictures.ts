// The pictures on the organizer's cards: the viewer's thumbnails when the
// root hands them over, else small JPEGs drawn here, one page after the other,
// for the first pages of the document.
import { useEffect, useState } from 'react';
import type { DocumentTab } from '../state/types';
import { THUMBNAIL_PAGE_LIMIT } from './organizer';
import { openRasterDocument, paintPause } from './pageRaster';

const CARD_SCALE = 0.3;
const CARD_QUALITY = 0.7;

type Pictures = Readonly<Record<number, string>>;

export function useCardPictures(tab: DocumentTab | null, thumbnails: Pictures | undefined): Pictures {
  const [drawn, setDrawn] = useState<{ key: string; pictures: Record<number, string> }>({ key: '', pictures: {} });
  const given = thumbnails !== undefined && Object.keys(thumbnails).length > 0;
  const key = tab ? `${tab.id}:${tab.revision}` : '';
  const bytes = tab?.pdfBytes ?? null;

  useEffect(() => {
    if (given || !bytes || key === '') return undefined;
    let stopped = false;
    const pictures: Record<number, string> = {};
    setDrawn({ key, pictures: {} });
    void (async () => {
      const doc = await openRasterDocument(bytes).catch(() => null);
      if (!doc) return;
      try {
        const last = Math.min(doc.numPages, THUMBNAIL_PAGE_LIMIT);
        for (let page = 1; page <= last && !stopped; page++) {
          pictures[page] = await doc.renderPage(page, CARD_SCALE, 'image/jpeg', CARD_QUALITY);
          if (!stopped) setDrawn({ key, pictures: { ...pictures } });
          await paintPause(0);
        }
      } catch {
        // A page that cannot be drawn leaves its card with the page number.
      } finally {
        await doc.destroy();
      }
    })();
    return () => {
      stopped = true;
    };
  }, [given, key, bytes]);

  if (given) return thumbnails;
  return drawn.key === key ? drawn.pictures : {};
}
