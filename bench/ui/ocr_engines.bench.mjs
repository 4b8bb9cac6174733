// In-page OCR against the back end's engine, in the real window.
//
// A ten-page scan goes through the OCR dialog with the in-page engine and
// "All Pages" (pages drawn at 2.2 times, one tesseract.js worker for the run);
// the peer is the back end's windows_native_ocr_boxes on the same ten page
// images (pdftoppm at the same resolution), called through the window's bridge.
// Prints both times and their ratio. Not a test: run it by hand.
//
//   ROVOZIROV_BIN=build/src/app/rovozirov ROVOZIROV_INVOKE=build/tools/rovozirov-invoke \
//     node bench/ui/ocr_engines.bench.mjs

import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { removeDir, startApp } from '../../tests/e2e/support/app.mjs';
import { scanPdf, wordPages } from '../../tests/e2e/support/fixtures.mjs';
import { click, openDocument, openModal, setField } from '../../tests/e2e/support/page.mjs';

const PAGES = 10;
const work = mkdtempSync(join(tmpdir(), 'rovozirov-bench-ocr-'));
const lines = (page) => [`Page ${page} of the survey`, 'Orchards along the river', 'Harvest figures and notes', 'Signed by the warden'];
const scan = join(work, 'survey.pdf');
scanPdf(wordPages(Array.from({ length: PAGES }, (_, i) => lines(i + 1))), scan);

const app = await startApp();
try {
  const { browser } = app;
  await openDocument(browser, scan);

  // The back end's engine on the page images the dialog would send (2.2 x 72 dpi).
  const images = join(work, 'images');
  execFileSync('mkdir', ['-p', images]);
  execFileSync('pdftoppm', ['-r', String(2.2 * 72), '-png', scan, join(images, 'p')]);
  const urls = readdirSync(images)
    .sort()
    .map((f) => `data:image/png;base64,${readFileSync(join(images, f)).toString('base64')}`);
  const backEndMs = await browser.execute(async (urls) => {
    const start = performance.now();
    for (const url of urls) await window.__ROVOZIROV__.invoke('windows_native_ocr_boxes', { pngDataUrl: url });
    return performance.now() - start;
  }, urls);

  // The in-page engine through the dialog, from the start button to the result tab.
  await openModal(browser, 'ocr');
  await click(browser, 'ocr-engine-tesseract');
  await setField(browser, 'ocr-language', 'eng');
  await click(browser, 'ocr-scope-all');
  await browser.execute(() => {
    const store = window.rovozirovStore;
    const tabs = store.getState().tabs.length;
    window.__ocrDone = null;
    window.__ocrStart = null;
    document.querySelector('[data-testid="ocr-start"]').addEventListener('click', () => (window.__ocrStart = performance.now()), { once: true });
    const stop = store.subscribe((state) => {
      if (state.tabs.length > tabs) {
        window.__ocrDone = performance.now();
        stop();
      }
    });
  });
  await click(browser, 'ocr-start');
  await browser.waitUntil(() => browser.execute(() => window.__ocrDone !== null), { timeout: 900000, interval: 500 });
  const inPageMs = await browser.execute(() => window.__ocrDone - window.__ocrStart);

  const ratio = inPageMs / backEndMs;
  console.log(`pages: ${PAGES}`);
  console.log(`in-page OCR run (tesseract.js, one worker): ${(inPageMs / 1000).toFixed(2)} s`);
  console.log(`back end windows_native_ocr_boxes x ${urls.length}: ${(backEndMs / 1000).toFixed(2)} s`);
  console.log(`ratio: ${ratio.toFixed(2)} (goal <= 6)`);
  writeFileSync(join(work, 'done'), '');
} finally {
  await app.close();
  removeDir(work);
}
