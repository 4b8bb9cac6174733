import { describe, expect, it } from 'vitest';
import type { AnnotationItem, ZipImageEntry } from '../../src/backend/records';
import type { PageImageDeps, PageImageJob } from '../../src/dialogs/pageImages';
import { exportPageImages, imageBaseName, pageImageName, pathInFolder } from '../../src/dialogs/pageImages';
import { canvasSize } from '../../src/exports/pdfPages';

const mark = { id: 'm1', page: 1, kind: 'rect', x: 0, y: 0, width: 0.5, height: 0.5 } as AnnotationItem;

function fakes(pages: number, failOnPage = 0) {
  const events: string[] = [];
  const zips: Array<[ZipImageEntry[], string]> = [];
  const deps: PageImageDeps = {
    applyAnnotationsMem: async (bytes, marks) => {
      events.push(`burn ${marks.length}`);
      return new Uint8Array([...bytes, 9]);
    },
    openDocument: async (bytes) => {
      events.push(`open ${bytes.length} bytes`);
      return {
        numPages: pages,
        renderPage: async (page, scale, type, quality) => {
          if (page === failOnPage) throw new Error('render failed');
          return `data:${type};${page}@${scale}q${quality}`;
        },
        destroy: async () => {
          events.push('destroy');
        },
      };
    },
    saveBase64File: async (path) => {
      events.push(`write ${path}`);
      return null;
    },
    saveImagesAsZip: async (entries, path) => {
      zips.push([entries, path]);
      return entries.length;
    },
    yieldToUi: async () => {
      events.push('yield');
    },
  };
  return { deps, events, zips };
}

const job = (overrides: Partial<PageImageJob>): PageImageJob => ({
  pdfBytes: new Uint8Array([1, 2]),
  annotations: [],
  fileName: 'Report.PDF',
  format: 'png',
  scale: 2,
  destination: { kind: 'zip', path: '/out/Report_images.zip' },
  ...overrides,
});

describe('page images', () => {
  it.each([
    [7, 'Report_page_007.png'],
    [42, 'Report_page_042.png'],
    [1000, 'Report_page_1000.png'],
  ])('names page %d %s', (page, name) => {
    expect(pageImageName(imageBaseName('Report.PDF'), page, 'png')).toBe(name);
  });

  it('joins folder and name with one slash (never a backslash)', () => {
    expect(pathInFolder('/home/u/out', 'a.png')).toBe('/home/u/out/a.png');
    expect(pathInFolder('/', 'a.png')).toBe('/a.png');
    expect(pathInFolder('/home/u/out/', 'a.png')).toBe('/home/u/out/a.png');
  });

  it.each([
    [300, 200, 1, [300, 200]],
    [300, 200, 1.5, [450, 300]],
    [300, 200, 3, [900, 600]],
    [101, 101, 1.5, [151, 151]],
    [0.2, 0.2, 1, [1, 1]],
  ])('a page of %d x %d points at scale %d is a canvas of %j', (w, h, scale, size) => {
    expect(canvasSize(w * scale, h * scale)).toEqual(size);
  });

  it('packs every page into one archive call, the marks drawn in first', async () => {
    const { deps, events, zips } = fakes(2);
    const progress: string[] = [];
    const count = await exportPageImages(deps, job({ annotations: [mark] }), (d, t) => progress.push(`${d}/${t}`));
    expect(count).toBe(2);
    expect(events).toEqual(['burn 1', 'open 3 bytes', 'yield', 'yield', 'destroy']);
    expect(zips).toEqual([
      [
        [
          { fileName: 'Report_page_001.png', dataUrl: 'data:image/png;1@2q0.92' },
          { fileName: 'Report_page_002.png', dataUrl: 'data:image/png;2@2q0.92' },
        ],
        '/out/Report_images.zip',
      ],
    ]);
    expect(progress).toEqual(['0/2', '1/2', '2/2']);
  });

  it('writes JPEG pages into the folder one by one; those written before a failure stay', async () => {
    const { deps, events, zips } = fakes(3, 3);
    const run = exportPageImages(deps, job({ format: 'jpeg', destination: { kind: 'folder', path: '/out' } }), () => {});
    await expect(run).rejects.toThrow('render failed');
    expect(events.filter((e) => e.startsWith('write'))).toEqual(['write /out/Report_page_001.jpg', 'write /out/Report_page_002.jpg']);
    expect(events.at(-1)).toBe('destroy');
    expect(events).not.toContain('burn 0');
    expect(zips).toEqual([]);
  });
});
