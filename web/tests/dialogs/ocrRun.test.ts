import { describe, expect, it } from 'vitest';
import type { OcrDependencies, OcrRunRequest } from '../../src/dialogs/ocrRun';
import { ocrCombinedText, ocrResultPath, recognizePages } from '../../src/dialogs/ocrRun';

interface Log {
  events: string[];
  status: string[];
  progress: number[];
}

/** Pages whose canvases are named after them; the engines read that name back. */
function fakes(numPages: number, failOnPage = 0): { deps: OcrDependencies; log: Log } {
  const log: Log = { events: [], status: [], progress: [] };
  const canvasOf = (page: number) => ({ id: `page${page}` }) as unknown as HTMLCanvasElement;
  const deps: OcrDependencies = {
    openDocument: async () => ({
      numPages,
      renderPage: async (page, scale) => {
        log.events.push(`render ${page} at ${scale}`);
        return canvasOf(page);
      },
      destroy: async () => {
        log.events.push('destroy');
      },
    }),
    nativeLineBoxes: async (png) => {
      const page = png.slice('png:page'.length);
      return page === '2' ? [] : [{ text: ` line a${page}`, x: 0, y: 0, width: 1, height: 1 }, { text: `line b${page} `, x: 0, y: 0.5, width: 1, height: 1 }];
    },
    createRecognizer: async (language, onProgress) => {
      log.events.push(`worker ${language}`);
      return {
        recognize: async (canvas) => {
          const id = (canvas as unknown as { id: string }).id;
          if (id === `page${failOnPage}`) throw new Error('engine crashed');
          onProgress(0.5);
          onProgress(1);
          return `  text of ${id}\n`;
        },
        terminate: async () => {
          log.events.push('terminate');
        },
      };
    },
    boostContrast: (canvas) => log.events.push(`boost ${(canvas as unknown as { id: string }).id}`),
    toPng: (canvas) => `png:${(canvas as unknown as { id: string }).id}`,
    release: () => log.events.push('release'),
  };
  return { deps, log };
}

function request(log: Log, overrides: Partial<OcrRunRequest>): OcrRunRequest {
  return {
    bytes: new Uint8Array(1),
    currentPage: 1,
    scope: 'all',
    engine: 'tesseract',
    language: 'eng+ind',
    onStatus: (s) => log.status.push(s),
    onProgress: (p) => log.progress.push(p),
    ...overrides,
  };
}

describe('recognizePages', () => {
  it('reads every page with one worker for the whole run and ends it afterwards', async () => {
    const { deps, log } = fakes(2);
    const { results, pageBoxes } = await recognizePages(request(log, { language: 'ind' }), deps);
    expect(results).toEqual([
      { page: 1, text: 'text of page1' },
      { page: 2, text: 'text of page2' },
    ]);
    expect(pageBoxes).toEqual([]);
    expect(log.events).toEqual([
      'worker ind',
      'render 1 at 2.2',
      'boost page1',
      'release',
      'render 2 at 2.2',
      'boost page2',
      'release',
      'terminate',
      'destroy',
    ]);
    expect(log.status).toEqual(['Tesseract offline scanning page 1 of 2...', 'Tesseract offline scanning page 2 of 2...']);
    // (page index + fraction) / pages.
    expect(log.progress).toEqual([25, 50, 75, 100]);
  });

  it('ends the worker and releases the document when a page fails', async () => {
    const { deps, log } = fakes(3, 2);
    await expect(recognizePages(request(log, {}), deps)).rejects.toThrow('engine crashed');
    expect(log.events.slice(-3)).toEqual(['release', 'terminate', 'destroy']);
  });

  it('sends only the current page to the native engine and keeps its line boxes', async () => {
    const { deps, log } = fakes(10);
    const { results, pageBoxes } = await recognizePages(request(log, { engine: 'windows', scope: 'current', currentPage: 5 }), deps);
    expect(log.status).toEqual(['Native OCR scanning page 5 of 10...']);
    expect(results).toEqual([{ page: 5, text: 'line a5\nline b5' }]);
    expect(pageBoxes.map(([page, boxes]) => [page, boxes.length])).toEqual([[5, 2]]);
    expect(log.progress).toEqual([100]);
    expect(log.events).not.toContain('worker eng+ind');
  });

  it('gives a page without text an empty box list and an empty text', async () => {
    const { deps, log } = fakes(3);
    const { results, pageBoxes } = await recognizePages(request(log, { engine: 'windows' }), deps);
    expect(results[1]).toEqual({ page: 2, text: '' });
    expect(pageBoxes[1]).toEqual([2, []]);
    expect(log.progress).toEqual([33, 67, 100]);
    expect(ocrCombinedText(results)).toBe(
      '=== OCR Page 1 ===\nline a1\nline b1\n\n=== OCR Page 2 ===\n\n\n=== OCR Page 3 ===\nline a3\nline b3',
    );
  });
});

describe('ocrResultPath', () => {
  it.each([
    ['/scans/scan.PDF', '/scans/scan_OCR.pdf'],
    ['scan.pdf', 'scan_OCR.pdf'],
    ['/scans/notes', '/scans/notes'],
  ])('%s gives %s', (path, expected) => {
    expect(ocrResultPath(path)).toBe(expected);
  });
});
