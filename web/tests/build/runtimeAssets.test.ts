// @vitest-environment node
import { existsSync, statSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import * as build from '../../build/runtimeAssets';
import * as ocr from '../../src/dialogs/ocrAssets';
import { PDFJS_CMAPS_DIR, PDFJS_STANDARD_FONTS_DIR, pdfDocumentOptions } from '../../src/shared/pdfjsAssets';

const webRoot = fileURLToPath(new URL('../..', import.meta.url));

describe('run-time assets', () => {
  const assets = build.listRuntimeAssets(webRoot);
  const names = assets.map((a) => a.fileName);

  it('finds every file it copies, none of them empty', () => {
    for (const asset of assets) {
      expect(existsSync(asset.source), asset.source).toBe(true);
      expect(statSync(asset.source).size, asset.source).toBeGreaterThan(0);
    }
  });

  it('holds what the page loads: OCR worker, cores, both languages, pdf.js data', () => {
    expect(names).toContain(build.OCR_WORKER_FILE);
    expect(names).toContain(`${build.OCR_LANG_DIR}eng.traineddata.gz`);
    expect(names).toContain(`${build.OCR_LANG_DIR}ind.traineddata.gz`);
    for (const core of ['relaxedsimd-lstm', 'simd-lstm', 'lstm']) {
      expect(names).toContain(`${build.OCR_CORE_DIR}tesseract-core-${core}.wasm.js`);
    }
    expect(names).toContain(`${build.PDFJS_CMAPS_DIR}UniJIS-UTF16-H.bcmap`);
    expect(names).toContain(`${build.PDFJS_STANDARD_FONTS_DIR}FoxitSerif.pfb`);
  });

  it('puts the files where the page looks for them', () => {
    expect(PDFJS_CMAPS_DIR).toBe(build.PDFJS_CMAPS_DIR);
    expect(PDFJS_STANDARD_FONTS_DIR).toBe(build.PDFJS_STANDARD_FONTS_DIR);
    expect(ocr.OCR_WORKER_FILE).toBe(build.OCR_WORKER_FILE);
    expect(ocr.OCR_CORE_DIR).toBe(build.OCR_CORE_DIR);
    expect(ocr.OCR_LANG_DIR).toBe(build.OCR_LANG_DIR);
  });

  it('addresses every loader on the page origin', () => {
    const base = 'app://localhost/index.html';
    const pdf = pdfDocumentOptions(base);
    expect(pdf.cMapUrl).toBe('app://localhost/pdfjs/cmaps/');
    expect(pdf.standardFontDataUrl).toBe('app://localhost/pdfjs/standard_fonts/');
    expect(pdf.isEvalSupported).toBe(false);
    const engine = ocr.ocrEngineOptions(base);
    expect(engine.workerPath).toBe('app://localhost/ocr/worker.min.js');
    expect(engine.corePath).toBe('app://localhost/ocr/core/');
    expect(engine.langPath).toBe('app://localhost/ocr/lang/');
    expect(engine.workerBlobURL).toBe(false);
  });
});
