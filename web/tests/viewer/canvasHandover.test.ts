import { describe, expect, it } from 'vitest';
import { offerPicture, offeredCount, takePicture } from '../../src/viewer/canvasHandover';
import type { DrawnPage } from '../../src/viewer/pageRendering';

const docA = { id: 'a' } as unknown as DrawnPage['doc'];
const docB = { id: 'b' } as unknown as DrawnPage['doc'];
function picture(doc: DrawnPage['doc'], pageNumber: number, zoom = 1, pixelRatio = 1) {
  const canvas = document.createElement('canvas');
  canvas.width = 100;
  canvas.height = 140;
  const drawn = { canvas, doc, page: { pageNumber }, viewport: { width: 100, height: 140 } } as unknown as DrawnPage;
  return { drawn, zoom, pixelRatio };
}

describe('page pictures handed from one holder to the next', () => {
  it('gives the picture of the same page, document, zoom and pixel ratio, once', () => {
    const offered = picture(docA, 64);
    offerPicture(offered);
    for (const [doc, page, zoom, ratio] of [[docB, 64, 1, 1], [docA, 65, 1, 1], [docA, 64, 1.15, 1], [docA, 64, 1, 2]] as const) {
      expect(takePicture(doc, page, zoom, ratio)).toBeNull();
    }
    expect(takePicture(docA, 64, 1, 1)).toBe(offered);
    expect(takePicture(docA, 64, 1, 1)).toBeNull();
    expect(offered.drawn.canvas.width).toBe(100);
  });

  it('gives back the pixels of pictures nobody took', async () => {
    const left = picture(docA, 3);
    offerPicture(left);
    expect(offeredCount()).toBe(1);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(offeredCount()).toBe(0);
    expect(left.drawn.canvas.width).toBe(0);
  });
});
