// Comparing two 200-page documents of 40 lines a page in the real window,
// against the back end's extract_pdf_text of both. Prints the comparison's
// time from the button to the result, how much of it the line diff took, the
// peer's time and the ratio. Not a test: run it by hand.
//
//   ROVOZIROV_BIN=build/src/app/rovozirov ROVOZIROV_INVOKE=build/tools/rovozirov-invoke \
//     node bench/ui/compare_texts.bench.mjs

import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { removeDir, startApp } from '../../tests/e2e/support/app.mjs';
import { textPdf } from '../../tests/e2e/support/fixtures.mjs';
import { click, openDocument, openModal, setField } from '../../tests/e2e/support/page.mjs';

const PAGES = 200;
const LINES = 40;
const work = mkdtempSync(join(tmpdir(), 'rovozirov-bench-compare-'));
const page = (p, revised) =>
  Array.from({ length: LINES }, (_, i) => ({
    text: revised && i % 13 === p % 13 ? `Line ${i + 1} of page ${p}, revised` : `Line ${i + 1} of page ${p}, as first written`,
    y: 30 + i * 18,
    size: 10,
  }));
const a = join(work, 'first.pdf');
const b = join(work, 'second.pdf');
writeFileSync(a, textPdf(Array.from({ length: PAGES }, (_, i) => page(i + 1, false))));
writeFileSync(b, textPdf(Array.from({ length: PAGES }, (_, i) => page(i + 1, true))));

const app = await startApp();
try {
  const { browser } = app;
  const tabA = await openDocument(browser, a);
  const tabB = await openDocument(browser, b);

  const peerMs = await browser.execute(async (a, b) => {
    const start = performance.now();
    await Promise.all([a, b].map((path) => window.__ROVOZIROV__.invoke('extract_pdf_text', { path })));
    return performance.now() - start;
  }, a, b);

  await openModal(browser, 'compare');
  await setField(browser, 'compare-doc-a', tabA);
  await setField(browser, 'compare-doc-b', tabB);
  await browser.execute(() => {
    performance.clearMeasures();
    window.__compareStart = null;
    document.querySelector('[data-testid="compare-now"]').addEventListener('click', () => (window.__compareStart = performance.now()), { once: true });
  });
  await click(browser, 'compare-now');
  await browser.waitUntil(() => browser.execute(() => performance.getEntriesByName('rz-compare-diff').length > 0), {
    timeout: 600000,
    interval: 200,
  });
  const { totalMs, diffMs } = await browser.execute(() => {
    const diff = performance.getEntriesByName('rz-compare-diff')[0];
    return { totalMs: diff.startTime + diff.duration - window.__compareStart, diffMs: diff.duration };
  });

  console.log(`documents: 2 x ${PAGES} pages of ${LINES} lines`);
  console.log(`in-page comparison (page texts of both, then the diff): ${(totalMs / 1000).toFixed(2)} s`);
  console.log(`  of which the line diff: ${diffMs.toFixed(1)} ms (${((diffMs / totalMs) * 100).toFixed(2)} %)`);
  console.log(`back end extract_pdf_text of both: ${(peerMs / 1000).toFixed(2)} s`);
  console.log(`ratio: ${(totalMs / peerMs).toFixed(2)} (goal <= 10)`);
} finally {
  await app.close();
  removeDir(work);
}
