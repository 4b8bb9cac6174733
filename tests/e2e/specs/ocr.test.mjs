// OCR in the real window: the page's own engine and the back end's, the run
// working on the document it started on, and the result's first save.

import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { removeDir, startApp } from '../support/app.mjs';
import { pdfImageRows, pdfPageCount, pdfText, scanPdf, wordPages } from '../support/fixtures.mjs';
import { recordedRequests, waitInPage } from '../support/documents.mjs';
import { zipPart } from '../support/office.mjs';
import { byTestId, click, openDocument, openModal, screenshot, setField, writeActiveTabBytes } from '../support/page.mjs';

const TWO_PAGES = [['Alpha river stone'], ['Beta mountain cloud']];
const THREE_PAGES = [['Gamma orchard'], ['Delta harbour'], ['Epsilon meadow']];

let app;
let work;
before(async () => {
  work = mkdtempSync(join(tmpdir(), 'rovozirov-e2e-ocr-'));
  scanPdf(wordPages(TWO_PAGES), join(work, 'letter.pdf'));
  scanPdf(wordPages(THREE_PAGES), join(work, 'scan.pdf'));
  writeFileSync(join(work, 'notes.pdf'), wordPages([['one'], ['two'], ['three']]));
  app = await startApp();
  // Anything the page tried to fetch from elsewhere would show here.
  await app.browser.execute(() => {
    window.__policyViolations = [];
    document.addEventListener('securitypolicyviolation', (e) => window.__policyViolations.push(`${e.violatedDirective} ${e.blockedURI}`));
  });
});
after(async () => {
  await app?.close();
  removeDir(work);
});

const tabCount = (browser) => browser.execute(() => window.rovozirovStore.getState().tabs.length);
const activeTab = (browser) =>
  browser.execute(() => {
    const { fileName, filePath, isDirty } = window.rovozirovStore.getState().getActiveTab();
    return { fileName, filePath, isDirty };
  });
const tabIdOf = (browser, name) => browser.execute((name) => window.rovozirovStore.getState().tabs.find((t) => t.fileName === name).id, name);
const words = (text) => text.replace(/\s+/g, ' ').trim();

async function runOcr(browser, { engine, scope }) {
  await openModal(browser, 'ocr');
  await click(browser, `ocr-engine-${engine}`);
  await click(browser, `ocr-scope-${scope}`);
  const before = await tabCount(browser);
  await click(browser, 'ocr-start');
  return before;
}

async function waitForResultTab(browser, before) {
  // Recognition takes seconds a page, and more on a loaded machine.
  await browser.waitUntil(async () => (await tabCount(browser)) === before + 1, { timeout: 300000, interval: 250, timeoutMsg: 'no OCR result tab' });
  return activeTab(browser);
}

test('the page\'s own engine reads the current page of a scan, offline, into a new tab', async () => {
  const { browser } = app;
  await openDocument(browser, join(work, 'letter.pdf'));
  await openModal(browser, 'ocr');
  await click(browser, 'ocr-engine-tesseract');
  await setField(browser, 'ocr-language', 'eng');
  await click(browser, 'ocr-scope-current');
  await screenshot(browser, 'ocr-idle');
  const before = await tabCount(browser);
  await click(browser, 'ocr-start');
  await browser.waitUntil(async () => (await (await byTestId(browser, 'ocr-status')).getText()).includes('scanning page 1 of 2'), {
    timeout: 30000,
  });
  await screenshot(browser, 'ocr-running');
  const result = await waitForResultTab(browser, before);
  assert.equal(result.fileName, 'letter_OCR.pdf');
  assert.equal(result.filePath, join(work, 'letter_OCR.pdf'));
  await screenshot(browser, 'ocr-result');
  assert.deepEqual(await browser.execute(() => window.__policyViolations), []);

  const txt = join(work, 'letter_ocr.txt');
  app.dialogScript({ save: txt });
  await click(browser, 'ocr-save-txt');
  await browser.waitUntil(() => existsSync(txt), { timeout: 20000, timeoutMsg: 'no .txt written' });
  const text = readFileSync(txt, 'utf8');
  assert.match(text, /^=== OCR Page 1 ===\n/);
  assert.match(words(text), /Alpha river stone/);

  const docx = join(work, 'letter_ocr.docx');
  app.dialogScript({ save: docx });
  await click(browser, 'ocr-save-docx');
  await browser.waitUntil(() => existsSync(docx), { timeout: 20000, timeoutMsg: 'no .docx written' });
  assert.match(words(zipPart(docx, 'word/document.xml').replace(/<[^>]+>/g, ' ')), /Alpha river stone/);

  // Its first save goes through the save dialog.
  await click(browser, 'ocr-close');
  const saved = join(work, 'letter-searchable.pdf');
  app.dialogScript({ save: saved });
  await browser.keys(['Control', 's']);
  await browser.waitUntil(() => existsSync(saved), { timeout: 30000, timeoutMsg: 'the result was not saved' });
  await waitInPage(browser, 'a clean tab', () => !window.rovozirovStore.getState().getActiveTab().isDirty);
  assert.match(words(pdfText(saved)), /Alpha river stone/);
});

test('the back end\'s engine lays the words of every page over the unchanged scan', async () => {
  const { browser } = app;
  await openDocument(browser, join(work, 'scan.pdf'));
  const before = await runOcr(browser, { engine: 'windows', scope: 'all' });
  await waitForResultTab(browser, before);
  const out = join(work, 'all-pages.pdf');
  await writeActiveTabBytes(browser, out);
  assert.equal(pdfPageCount(out), 3);
  THREE_PAGES.forEach(([line], i) => assert.match(words(pdfText(out, i + 1)), new RegExp(line)));
  const columns = (rows) => rows.map((row) => row.trim().split(/\s+/).slice(0, 9).join(' '));
  assert.deepEqual(columns(pdfImageRows(out)), columns(pdfImageRows(join(work, 'scan.pdf'))));

  // Current page 2 only: text on page 2 and nowhere else.
  const scanTab = await tabIdOf(browser, 'scan.pdf');
  await browser.execute((id) => {
    const store = window.rovozirovStore.getState();
    store.setActiveTab(id);
    window.rovozirovStore.getState().setCurrentPage(2);
  }, scanTab);
  const before2 = await runOcr(browser, { engine: 'windows', scope: 'current' });
  await waitForResultTab(browser, before2);
  const current = join(work, 'current-page.pdf');
  await writeActiveTabBytes(browser, current);
  assert.equal(pdfPageCount(current), 3);
  assert.equal(words(pdfText(current, 1)), '');
  assert.match(words(pdfText(current, 2)), /Delta harbour/);
  assert.equal(words(pdfText(current, 3)), '');
});

test('a run keeps to its document while the user closes the dialog and edits another', async () => {
  const { browser } = app;
  const notes = await openDocument(browser, join(work, 'notes.pdf'));
  const scanTab = await tabIdOf(browser, 'scan.pdf');
  await browser.execute((id) => window.rovozirovStore.getState().setActiveTab(id), scanTab);
  const before = await runOcr(browser, { engine: 'windows', scope: 'all' });
  await click(browser, 'ocr-close');
  // Another document becomes active and loses its first page while the run goes on.
  const edited = await browser.execute(async (id) => {
    const store = window.rovozirovStore;
    const running = store.getState().tabs.length;
    store.getState().setActiveTab(id);
    const tab = store.getState().getActiveTab();
    const bytes = await window.rovozirovBackend.deletePagesMem(tab.pdfBytes, [1]);
    store.getState().pushWorkingPdf(bytes, 2, 1, (page) => (page === 1 ? null : page - 1));
    return running;
  }, notes);
  assert.equal(edited, before, 'the run ended before the other document was edited');
  await waitForResultTab(browser, before);
  const out = join(work, 'snapshot.pdf');
  await writeActiveTabBytes(browser, out);
  assert.equal(pdfPageCount(out), 3);
  THREE_PAGES.forEach(([line], i) => assert.match(words(pdfText(out, i + 1)), new RegExp(line)));
  assert.equal((await activeTab(browser)).fileName, 'scan_OCR.pdf');
});

test('the first save of a result never replaces a file of its name without asking', async () => {
  const { browser } = app;
  const existing = join(work, 'scan_OCR.pdf');
  writeFileSync(existing, 'an earlier result');
  const record = join(work, 'dialogs.jsonl');
  app.dialogScript({ save: null, record });
  await browser.keys(['Control', 's']);
  await browser.waitUntil(() => recordedRequests(record).some((r) => r.kind === 'save'), { timeout: 20000, timeoutMsg: 'no save dialog was shown' });
  assert.equal(recordedRequests(record).find((r) => r.kind === 'save').request.options.defaultPath, existing);
  assert.equal(readFileSync(existing, 'utf8'), 'an earlier result');
  assert.equal((await activeTab(browser)).isDirty, true);
});
