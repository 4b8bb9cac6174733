import { describe, expect, it, vi } from 'vitest';
import { extractPageTextsWithOcr, isImagePage, rowsOfRecognisedText, type OcrPagesDeps } from '../../src/exports/ocrPages';
import type { PageText } from '../../src/text/pageText';

const FOURTEEN = 'abcd efgh\tijkl\nmn';
const FIFTEEN = FOURTEEN + 'o';

function fakeDeps(texts: string[], recognised: Record<number, string | Error>) {
  const events: string[] = [];
  const canvases: Array<{ page: number; released: boolean }> = [];
  const deps: OcrPagesDeps = {
    readPageTexts: vi.fn(async () => texts.map((text, i): PageText => ({ pageNumber: i + 1, text, rows: [['kept']] }))),
    openPages: vi.fn(async () => ({
      numPages: texts.length,
      renderOnWhite: async (page: number, scale: number) => {
        events.push(`render ${page} at ${scale}`);
        const canvas = { page, released: false };
        canvases.push(canvas);
        return canvas as unknown as HTMLCanvasElement;
      },
      destroy: async () => void events.push('destroy'),
    })),
    toPng: (canvas) => `png:${(canvas as unknown as { page: number }).page}`,
    release: (canvas) => void ((canvas as unknown as { released: boolean }).released = true),
    recognise: vi.fn(async (png: string) => {
      const answer = recognised[Number(png.slice(4))];
      if (answer instanceof Error) throw answer;
      return answer;
    }),
    onBusy: (message) => void events.push(message),
  };
  return { deps, events, canvases };
}

describe('image pages', () => {
  it('counts a page with fewer than 15 characters, white space left out', () => {
    expect(isImagePage(FOURTEEN)).toBe(true);
    expect(isImagePage(FIFTEEN)).toBe(false);
    expect(isImagePage(' \n\t ')).toBe(true);
  });

  it.each([
    ['lines trimmed, empty ones dropped', ' one \r\n\n  two\n', [['one'], ['two']]],
    ['cells at two or more blanks', 'Item  Qty   Price', [['Item', 'Qty', 'Price']]],
    ['cells at tabs, a single blank kept', 'New York\t12\t\t3', [['New York', '12', '3']]],
    ['nothing recognised', '', []],
  ])('recognised text as rows: %s', (_name, text, rows) => {
    expect(rowsOfRecognisedText(text)).toEqual(rows);
  });
});

describe('page texts with OCR', () => {
  it('reads a document of text pages without opening it again', async () => {
    const { deps } = fakeDeps([FIFTEEN, FIFTEEN], {});
    const result = await extractPageTextsWithOcr(new Uint8Array([1]), deps);
    expect(result.imagePageCount).toBe(0);
    expect(result.pages.map((p) => p.text)).toEqual([FIFTEEN, FIFTEEN]);
    expect(deps.openPages).not.toHaveBeenCalled();
  });

  it('draws and recognises only image pages, in order, and a failed page gets an empty text but still counts', async () => {
    const { deps, events, canvases } = fakeDeps([FIFTEEN, FOURTEEN, '', FIFTEEN], {
      2: 'Scanned  words\nsecond line',
      3: new Error('engine failed'),
    });
    const result = await extractPageTextsWithOcr(new Uint8Array([1]), deps);
    expect(result.imagePageCount).toBe(2);
    expect(result.pages).toEqual([
      { pageNumber: 1, text: FIFTEEN, rows: [['kept']] },
      { pageNumber: 2, text: 'Scanned  words\nsecond line', rows: [['Scanned', 'words'], ['second line']] },
      { pageNumber: 3, text: '', rows: [] },
      { pageNumber: 4, text: FIFTEEN, rows: [['kept']] },
    ]);
    expect(events).toEqual([
      'Extracting image & running OCR on page 2/4...',
      'render 2 at 2',
      'Extracting image & running OCR on page 3/4...',
      'render 3 at 2',
      'destroy',
    ]);
    expect(canvases.every((c) => c.released)).toBe(true);
  });

  it('gives a page that cannot be drawn an empty text, and releases the document', async () => {
    const { deps, events } = fakeDeps([''], {});
    const destroy = vi.fn(async () => {});
    deps.openPages = async () => ({ numPages: 1, renderOnWhite: () => Promise.reject(new Error('bad page')), destroy });
    const result = await extractPageTextsWithOcr(new Uint8Array([1]), deps);
    expect(result).toEqual({ pages: [{ pageNumber: 1, text: '', rows: [] }], imagePageCount: 1 });
    expect(destroy).toHaveBeenCalledOnce();
    expect(events).toEqual(['Extracting image & running OCR on page 1/1...']);
  });
});
