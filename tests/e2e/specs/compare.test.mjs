// Comparing two documents page by page in the real window, and the report.

import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { removeDir, startApp } from '../support/app.mjs';
import { textPdf } from '../support/fixtures.mjs';
import { byTestId, click, openDocument, openModal, screenshot, setField, textOf } from '../support/page.mjs';

const lines = (...texts) => texts.map((text, i) => ({ text, x: 72, y: 100 + i * 20 }));
const pageA = (n) => lines(`Shared page ${n} heading`, `Body of page ${n}`, `Closing line ${n}`);

let app;
let work;
let tabA;
let tabB;
before(async () => {
  work = mkdtempSync(join(tmpdir(), 'rovozirov-e2e-compare-'));
  const original = [pageA(1), lines('Shared page 2 heading', 'The original middle line', 'Closing line 2'), pageA(3)];
  const revised = [pageA(1), lines('Shared page 2 heading', 'The revised middle line', 'Closing line 2'), pageA(3), pageA(4), pageA(5)];
  writeFileSync(join(work, 'original.pdf'), textPdf(original));
  writeFileSync(join(work, 'revised.pdf'), textPdf(revised));
  app = await startApp();
  tabA = await openDocument(app.browser, join(work, 'original.pdf'));
  tabB = await openDocument(app.browser, join(work, 'revised.pdf'));
});
after(async () => {
  await app?.close();
  removeDir(work);
});

test('pages 2, 4 and 5 are flagged, and the report lists their lines', async () => {
  const { browser } = app;
  await openModal(browser, 'compare');
  await setField(browser, 'compare-doc-a', tabA);
  await setField(browser, 'compare-doc-b', tabB);
  await screenshot(browser, 'compare-idle');
  await click(browser, 'compare-now');
  // Usually still reading the two documents' texts.
  await screenshot(browser, 'compare-running');
  await browser.waitUntil(async () => (await byTestId(browser, 'compare-pages')).isExisting(), { timeout: 30000 });
  const pageButtons = await browser.execute(() => [...document.querySelectorAll('[data-testid="compare-pages"] button')].map((b) => b.textContent));
  assert.deepEqual(pageButtons, ['Page 1', 'Page 2*', 'Page 3', 'Page 4*', 'Page 5*']);
  assert.equal(await textOf(browser, 'compare-added'), '7 Added');
  assert.equal(await textOf(browser, 'compare-removed'), '1 Removed');
  // The first changed page is shown: the removed line beside the added one.
  const rows = await textOf(browser, 'compare-rows');
  assert.match(rows, /- The original middle line/);
  assert.match(rows, /\+ The revised middle line/);
  await screenshot(browser, 'compare-result');

  const report = join(work, 'report.txt');
  app.dialogScript({ save: report });
  await click(browser, 'compare-export');
  await browser.waitUntil(() => existsSync(report), { timeout: 20000, timeoutMsg: 'no report written' });
  const page = (n, ...changes) => [`--- Page ${n} (+${changes.filter((c) => c.startsWith('+')).length} added, -${changes.filter((c) => c.startsWith('-')).length} removed) ---`, ...changes, ''];
  const expected = [
    '=== RovoziRov Document Compare Report ===',
    '',
    ...page(1),
    ...page(2, '- The original middle line', '+ The revised middle line'),
    ...page(3),
    ...page(4, '+ Shared page 4 heading', '+ Body of page 4', '+ Closing line 4'),
    ...page(5, '+ Shared page 5 heading', '+ Body of page 5', '+ Closing line 5'),
  ].join('\n');
  assert.equal(readFileSync(report, 'utf8'), expected);
});

test('a document compared with itself has no differences on page 1', async () => {
  const { browser } = app;
  await setField(browser, 'compare-doc-b', tabA);
  await click(browser, 'compare-now');
  await browser.waitUntil(async () => (await textOf(browser, 'compare-pages').catch(() => '')).includes('Page 3'), { timeout: 30000 });
  await browser.waitUntil(async () => (await textOf(browser, 'compare-added')) === '0 Added', { timeout: 30000 });
  await (await byTestId(browser, 'compare-changes-only')).click();
  assert.equal(await textOf(browser, 'compare-rows'), '✓ No text differences found on page 1.');
  await screenshot(browser, 'compare-same');
});
