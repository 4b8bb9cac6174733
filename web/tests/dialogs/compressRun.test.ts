import { describe, expect, it } from 'vitest';
import type { CompressDeps } from '../../src/dialogs/compressRun';
import { compressDocument, savedPercent } from '../../src/dialogs/compressRun';

function fakes(pages: number, { failOnPage = 0, writtenSize = 400 } = {}) {
  const events: string[] = [];
  const deps: CompressDeps = {
    compressFile: async (output) => {
      events.push(`compress_pdf -> ${output}`);
      return { originalSize: 5000, compressedSize: 4000, savedPercent: 20, outputPath: output };
    },
    applyAnnotationsMem: async (bytes) => {
      events.push('burn');
      return bytes;
    },
    openDocument: async () => ({
      numPages: pages,
      renderPage: async (page, scale, type, quality) => {
        if (page === failOnPage) throw new Error('bad page');
        return `${type} ${page} ${scale} ${quality}`;
      },
      destroy: async () => {
        events.push('destroy');
      },
    }),
    jpegPagesToPdf: async (urls, output) => {
      events.push(`jpeg_pages_to_pdf ${urls.join(' | ')} -> ${output}`);
      return writtenSize;
    },
    yieldToUi: async () => {},
  };
  return { deps, events };
}

const source = { pdfBytes: new Uint8Array(1000), annotations: [] };

describe('compression', () => {
  it.each([
    [1000, 400, 60],
    [1000, 1000, 0],
    [1000, 1500, 0],
    [0, 0, 0],
  ])('%d bytes to %d saves %d%%', (input, output, percent) => {
    expect(savedPercent(input, output)).toBe(percent);
  });

  it('leaves the lossless method to the back end and reports its figures', async () => {
    const { deps, events } = fakes(2);
    const outcome = await compressDocument(deps, source, 'lossless', '/o.pdf', () => {});
    expect(events).toEqual(['compress_pdf -> /o.pdf']);
    expect(outcome.toast).toBe('Lossless compression complete! Saved 20.0%');
    expect(outcome.result.savedPercent).toBe(20);
  });

  it('draws each page at the method scale and quality, then rebuilds the PDF from them', async () => {
    const { deps, events } = fakes(2);
    const progress: number[] = [];
    const outcome = await compressDocument(deps, source, 'extreme', '/o.pdf', (p) => progress.push(p));
    expect(events).toEqual(['destroy', 'jpeg_pages_to_pdf image/jpeg 1 1.3 0.5 | image/jpeg 2 1.3 0.5 -> /o.pdf']);
    expect(outcome.result).toEqual({ originalSize: 1000, compressedSize: 400, savedPercent: 60, outputPath: '/o.pdf' });
    expect(outcome.toast).toBe('Compressed! 1000 B → 400 B (Saved 60.0%)');
    expect(progress).toContain(43);
    expect(progress).toContain(85);
    expect(progress.at(-1)).toBe(100);
  });

  it('burns marks in first, says 0.0% when the output is not smaller, and releases the document on failure', async () => {
    const grown = fakes(1, { writtenSize: 2048 });
    const outcome = await compressDocument(grown.deps, { ...source, annotations: [{} as never] }, 'recommended', '/o.pdf', () => {});
    expect(grown.events[0]).toBe('burn');
    expect(grown.events[2]).toContain('image/jpeg 1 1.8 0.72');
    expect(outcome.toast).toBe('Compressed! 1000 B → 2.0 KB (Saved 0.0%)');

    const failing = fakes(3, { failOnPage: 2 });
    await expect(compressDocument(failing.deps, source, 'recommended', '/o.pdf', () => {})).rejects.toThrow('bad page');
    expect(failing.events).toEqual(['destroy']);
  });
});
