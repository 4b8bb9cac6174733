// Files the page loads at run time that no import statement reaches: pdf.js's
// character maps and standard fonts, and the OCR worker, its WebAssembly core
// and the English and Indonesian language data. The window serves only what
// is inside dist (nothing may come from the network), so they are copied in
// under fixed folders that the page's loaders point at.
import { readFileSync, readdirSync, statSync } from 'node:fs';
import path from 'node:path';
import type { Plugin } from 'vite';

export interface RuntimeAsset {
  /** Path inside dist, with forward slashes. */
  fileName: string;
  /** Absolute source path. */
  source: string;
}

// Folders inside dist; the page's loaders build their addresses from these.
export const PDFJS_CMAPS_DIR = 'pdfjs/cmaps/';
export const PDFJS_STANDARD_FONTS_DIR = 'pdfjs/standard_fonts/';
export const OCR_WORKER_FILE = 'ocr/worker.min.js';
export const OCR_CORE_DIR = 'ocr/core/';
export const OCR_LANG_DIR = 'ocr/lang/';

// Recognition runs with the default LSTM engine, for which the worker picks
// one of these three builds by the WebAssembly features it finds.
const OCR_CORE_FILES = [
  'tesseract-core-relaxedsimd-lstm.wasm.js',
  'tesseract-core-simd-lstm.wasm.js',
  'tesseract-core-lstm.wasm.js',
];
// The integer "best" models, which is what the LSTM engine loads.
const OCR_LANGUAGES = ['eng', 'ind'];

function filesOf(dir: string): string[] {
  return readdirSync(dir)
    .filter((name) => statSync(path.join(dir, name)).isFile())
    .sort();
}

export function listRuntimeAssets(webRoot: string): RuntimeAsset[] {
  const modules = path.join(webRoot, 'node_modules');
  const assets: RuntimeAsset[] = [];
  const add = (fileName: string, source: string) => assets.push({ fileName, source });

  const cmaps = path.join(modules, 'pdfjs-dist', 'cmaps');
  for (const name of filesOf(cmaps)) add(PDFJS_CMAPS_DIR + name, path.join(cmaps, name));
  const fonts = path.join(modules, 'pdfjs-dist', 'standard_fonts');
  for (const name of filesOf(fonts)) add(PDFJS_STANDARD_FONTS_DIR + name, path.join(fonts, name));

  add(OCR_WORKER_FILE, path.join(modules, 'tesseract.js', 'dist', 'worker.min.js'));
  for (const name of OCR_CORE_FILES) {
    add(OCR_CORE_DIR + name, path.join(modules, 'tesseract.js-core', name));
  }
  for (const lang of OCR_LANGUAGES) {
    add(
      `${OCR_LANG_DIR}${lang}.traineddata.gz`,
      path.join(modules, '@tesseract.js-data', lang, '4.0.0_best_int', `${lang}.traineddata.gz`),
    );
  }
  return assets;
}

const CONTENT_TYPES: Record<string, string> = {
  '.js': 'text/javascript',
  '.gz': 'application/octet-stream',
  '.bcmap': 'application/octet-stream',
  '.pfb': 'application/octet-stream',
  '.ttf': 'font/ttf',
};

/** Emits the run-time assets into the build and serves them in development. */
export function runtimeAssets(webRoot: string): Plugin {
  const assets = listRuntimeAssets(webRoot);
  const byUrl = new Map(assets.map((a) => [`/${a.fileName}`, a.source]));
  return {
    name: 'rovozirov-runtime-assets',
    generateBundle() {
      for (const asset of assets) {
        this.emitFile({ type: 'asset', fileName: asset.fileName, source: readFileSync(asset.source) });
      }
    },
    configureServer(server) {
      server.middlewares.use((req, res, next) => {
        const source = req.url ? byUrl.get(req.url.split('?')[0]) : undefined;
        if (!source) return next();
        res.setHeader('Content-Type', CONTENT_TYPES[path.extname(source)] ?? 'application/octet-stream');
        res.end(readFileSync(source));
      });
    },
  };
}
