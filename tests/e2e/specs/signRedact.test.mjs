// Signing and redacting in the window: the signature pad, placing the
// signature and finding its ink in the saved page; marking areas, found text
// and whole pages for redaction and finding the text gone from the saved
// file. The signature must outlive a restart, so this file starts the window
// twice with one data folder.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { newDataHome, removeDir, startApp } from '../support/app.mjs';
import { dialogText, startDocumentWindow, toastCount, waitForToast, waitInPage } from '../support/documents.mjs';
import { click as clickWhenReady, openDocument, screenshot, setField as setFieldValue } from '../support/page.mjs';
import { pagesPdf, textLine } from '../support/pdf.mjs';
import { pageRaster } from '../support/viewerPdfs.mjs';
import { windowExists } from '../support/x11.mjs';

let app;
let browser;
let work;
const dataHome = newDataHome();
const file = (name) => join(work, name);

// Page 1 sets "Secret" and "Code" as two separate text pieces on one line.
function redactionPdf() {
  const page1 = [
    'BT /F1 14 Tf 72 700 Td (Secret) Tj ET',
    'BT /F1 14 Tf 125 700 Td (Code) Tj ET',
    textLine('PIN 4711 area words', 72, 600, 14),
    textLine('Public line stays token', 72, 500, 14),
  ].join('\n');
  return pagesPdf([
    { content: page1, usesFont: true },
    { content: textLine('Second page words', 72, 700, 14), usesFont: true },
    { content: textLine('Third page token and token', 72, 700, 14), usesFont: true },
  ]);
}

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'rovozirov-e2e-sign-'));
  writeFileSync(file('sign.pdf'), pagesPdf([{ content: textLine('Please sign below', 72, 700, 14), usesFont: true }]));
  writeFileSync(file('redact.pdf'), redactionPdf());
  app = await startDocumentWindow({ dataHome });
  browser = app.browser;
});

after(async () => {
  await app?.close();
  removeDir(work);
  removeDir(dataHome);
});

const state = (fn, ...args) => browser.execute(fn, ...args);
const store = (method, ...args) => state((m, a) => window.rovozirovStore.getState()[m](...a), method, args);
const tab = () =>
  state(() => {
    const t = window.rovozirovStore.getState().getActiveTab();
    return t && { id: t.id, annotations: t.annotations, historyIndex: t.historyIndex, numPages: t.numPages };
  });
const testId = (id) => browser.$(`[data-testid="${id}"]`);
const click = (id) => clickWhenReady(browser, id);
const setField = (id, value) => setFieldValue(browser, id, value);
const pdfText = (path, page) => execFileSync('pdftotext', ['-f', String(page), '-l', String(page), '-layout', path, '-'], { encoding: 'utf8' });

/** Viewport coordinates of a point of the active page given in page fractions. */
async function pagePoint(fx, fy) {
  const rect = await waitInPage(browser, 'the page', () => {
    const el = document.querySelector('[data-testid="annotation-overlay"]');
    if (!el) return null;
    const r = el.getBoundingClientRect();
    return r.width > 0 ? { left: r.left, top: r.top, width: r.width, height: r.height } : null;
  });
  return { x: Math.round(rect.left + fx * rect.width), y: Math.round(rect.top + fy * rect.height) };
}

async function gesture(points) {
  const [first, ...rest] = points;
  let action = browser.action('pointer', { parameters: { pointerType: 'mouse' } }).move({ x: first.x, y: first.y, origin: 'viewport' }).down();
  for (const p of rest) action = action.move({ x: p.x, y: p.y, origin: 'viewport', duration: 10 });
  await action.up().perform();
}

const pressPage = async (fx, fy) => gesture([await pagePoint(fx, fy)]);

async function saveAndWait() {
  const since = await toastCount(browser);
  await browser.keys(['Control', 's']);
  await waitForToast(browser, 'Changes saved successfully!', since);
}

test('the signature tool opens the pad; the drawn signature is placed and its ink is in the saved page', async () => {
  await openDocument(browser, file('sign.pdf'));
  await store('setZoom', 0.8);
  await pagePoint(0.5, 0.5);
  await store('setActiveTool', 'signature');
  await pressPage(0.5, 0.6);
  await (await testId('signature-pad')).waitForDisplayed({ timeout: 20000 });
  assert.equal((await tab()).annotations.length, 0, 'no signature yet, so nothing is placed');

  const surface = await state(() => {
    const r = document.querySelector('[data-testid="signature-surface"]').getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
  const at = (fx, fy) => ({ x: Math.round(surface.left + fx * surface.width), y: Math.round(surface.top + fy * surface.height) });
  await gesture([at(0.1, 0.6), at(0.25, 0.3), at(0.4, 0.7), at(0.55, 0.3), at(0.7, 0.7), at(0.9, 0.4)]);
  await screenshot(browser, 'signature-pad');

  const since = await toastCount(browser);
  await click('signature-use');
  await waitForToast(browser, 'Signature ready! Click anywhere on the PDF page to place it.', since);
  assert.equal(await state(() => window.rovozirovStore.getState().activeTool), 'signature');
  await pressPage(0.5, 0.6);
  const [signature] = (await tab()).annotations;
  assert.equal(signature.kind, 'signature');

  await saveAndWait();
  const page = pageRaster(file('sign.pdf'), 1, 72);
  const dark = page.count((rgb) => rgb.every((v) => v < 110), signature);
  assert.ok(dark > 20, `dark ink inside the signature's box: ${dark} pixels`);
});

test('area and found text are burned out of the saved page from the redaction panel', async () => {
  await openDocument(browser, file('redact.pdf'));
  await store('setZoom', 0.8);
  await pagePoint(0.5, 0.5);
  await store('setActiveTool', 'redact');
  await (await testId('redaction-panel')).waitForDisplayed({ timeout: 20000 });

  // The line "PIN 4711 area words" sits 600 pt up a 792 pt page.
  const top = (792 - 600 - 14) / 792;
  const bottom = (792 - 600 + 5) / 792;
  const points = [];
  for (let i = 0; i <= 5; i++) points.push(await pagePoint(0.1 + (0.55 * i) / 5, top + ((bottom - top) * i) / 5));
  await gesture(points);
  await waitInPage(browser, 'the area mark', () => window.rovozirovStore.getState().getActiveTab().annotations.length === 1);

  await click('redact-mode-search');
  await setField('redact-query', 'Secret Code');
  await click('redact-find');
  await waitInPage(browser, 'one match', () => document.querySelector('[data-testid="redact-matches"]')?.textContent.includes('1 found'));
  await click('redact-mark-selected');
  await waitInPage(browser, 'two marks', () => window.rovozirovStore.getState().getActiveTab().annotations.length === 2);
  await screenshot(browser, 'redaction-panel');

  const apply = await testId('redact-apply');
  assert.equal(await apply.getText(), 'Apply Redactions (2)');
  await apply.click();
  await (await testId('confirm-dialog')).waitForDisplayed({ timeout: 20000 });
  assert.match(await dialogText(browser), /burn 2 redaction block\(s\) into "redact.pdf"/);
  await screenshot(browser, 'redaction-apply-question');
  const since = await toastCount(browser);
  await click('confirm-ok');
  await waitForToast(browser, 'Changes saved successfully!', since);

  const text = pdfText(file('redact.pdf'), 1);
  for (const gone of ['Secret', '4711', 'area', 'words']) assert.ok(!text.includes(gone), `"${gone}" is gone: ${text}`);
  assert.match(text, /Public line stays/);
  execFileSync('qpdf', ['--check', file('redact.pdf')]);
  await waitInPage(browser, 'the emptied list', () => document.querySelector('[data-testid="redact-marks"]')?.textContent === 'No areas marked yet.');
});

test('matches found in one tab are gone after switching to another', async () => {
  const redactTab = (await tab()).id;
  await setField('redact-query', 'Public');
  await click('redact-find');
  await (await testId('redact-matches')).waitForDisplayed({ timeout: 20000 });
  const other = await state(() => window.rovozirovStore.getState().tabs.find((t) => t.fileName === 'sign.pdf').id);
  await store('setActiveTab', other);
  await (await testId('redaction-panel')).waitForDisplayed();
  assert.equal(await (await testId('redact-matches')).isExisting(), false);
  await store('setActiveTab', redactTab);
});

test('"Redact Page Range..." with 2 leaves page 2 without text once saved', async () => {
  await store('setActiveModal', 'redactPages');
  await (await testId('redact-pages-dialog')).waitForDisplayed({ timeout: 20000 });
  await setField('redact-pages-range', '2');
  await click('redact-pages-mark');
  await waitInPage(browser, 'the page mark', () => window.rovozirovStore.getState().getActiveTab().annotations.length === 1);
  await saveAndWait();
  assert.equal(pdfText(file('redact.pdf'), 2).trim(), '');
  assert.match(pdfText(file('redact.pdf'), 3), /Third page token/);
});

test('Search & Redact marks three of three matches in three undo steps', async () => {
  const before = await tab();
  await store('setActiveModal', 'searchRedact');
  await (await testId('search-redact-dialog')).waitForDisplayed({ timeout: 20000 });
  await setField('search-redact-query', 'token');
  await click('search-redact-find');
  await waitInPage(browser, 'three matches', () => document.querySelector('[data-testid="search-redact-count"]')?.textContent === 'Selected: 3 of 3 match(es)');
  await click('search-redact-mark');
  const after = await tab();
  assert.deepEqual(after.annotations.map((a) => [a.kind, a.page]), [['redact', 1], ['redact', 3], ['redact', 3]]);
  assert.equal(after.historyIndex - before.historyIndex, 3);
});

test('after a restart with the same data folder the signature is still the active one', async () => {
  const made = await state(() => window.rovozirovStore.getState().activeSignatureData);
  assert.match(made, /^data:image\/png;base64,/);
  browser.execute(() => window.__ROVOZIROV__.invoke('plugin:window|destroy', {})).catch(() => {});
  const deadline = Date.now() + 30000;
  while ((await windowExists(app.display, 'RovoziRov \u2014 Desktop PDF Suite')) && Date.now() < deadline) {
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  await app.close();
  app = await startApp({ dataHome });
  browser = app.browser;
  assert.equal(await state(() => window.rovozirovStore.getState().activeSignatureData), made);
});
