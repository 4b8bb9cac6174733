// Printing and the exports in the real window: the print goes through GTK's
// file printer (the dialog script answers the print dialog), and the files
// written are read back by qpdf, pdfinfo, pdftoppm and LibreOffice.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { outDir, removeDir, startApp } from '../support/app.mjs';
import { checkedPageCount, recordToasts, recordedRequests, renderedPage, toastCount, toastsSince, waitForToast, waitInPage } from '../support/documents.mjs';
import { invokeBackend, scanPdf, textPdf, wordPages } from '../support/fixtures.mjs';
import { officeText } from '../support/office.mjs';
import { click, openDocument, screenshot } from '../support/page.mjs';

const HIGHLIGHT = { id: 'print-mark', page: 2, kind: 'highlight', x: 0.1, y: 0.65, width: 0.5, height: 0.2, color: '#FF0000', opacity: 0.5 };
const RECOGNISED_WORD = 'HARVEST';

let app;
let work;
let record;
before(async () => {
  work = mkdtempSync(join(tmpdir(), 'rovozirov-e2e-exports-'));
  record = join(work, 'dialogs.jsonl');
  // Three pages, the second landscape: big words high on page 1, low on page 3.
  const big = (text, y) => [{ text, x: 72, y, size: 48 }];
  writeFileSync(
    join(work, 'mixed.pdf'),
    textPdf([big('Page one', 120), big('Page two', 300), big('Page three', 700)], { sizes: [, [792, 612]] }),
  );
  // Text, a scanned page of one word, text; braces, backslashes and an accent in the text.
  writeFileSync(join(work, 'first.pdf'), textPdf([[{ text: 'Braces {kept} and back\\slash C:\\temp\\notes', y: 100, size: 14 }]]));
  scanPdf(wordPages([[RECOGNISED_WORD]]), join(work, 'scanned.pdf'));
  writeFileSync(join(work, 'last.pdf'), textPdf([[{ text: 'Closing page of the caf\xe9 report', y: 100, size: 14 }]]));
  invokeBackend('merge_pdfs', {
    inputPaths: ['first.pdf', 'scanned.pdf', 'last.pdf'].map((name) => join(work, name)),
    outputPath: join(work, 'report.pdf'),
  });
  app = await startApp();
  await recordToasts(app.browser);
});
after(async () => {
  await app?.close();
  removeDir(work);
});

const activeTab = (browser) =>
  browser.execute(() => {
    const tab = window.rovozirovStore.getState().getActiveTab();
    return { fileName: tab.fileName, filePath: tab.filePath, isDirty: tab.isDirty, marks: tab.annotations.map((a) => a.id), revision: tab.revision, numPages: tab.numPages };
  });
const printRequests = () => recordedRequests(record).filter((r) => r.kind === 'print');
const saveRequests = () => recordedRequests(record).filter((r) => r.kind === 'save');
const runExport = (browser, name, ...args) => browser.execute((name, args) => void window.rovozirovExports[name](...args), name, args);

async function printFromFileMenu(browser) {
  await click(browser, 'ribbon-tab-file');
  await click(browser, 'menu-fileMenu-print');
}

async function pressCtrlP(browser) {
  await browser.keys(['Control', 'p']);
  await browser.keys(['Control']);
}

/** Waits until the print element is gone and the window has answered `count` print requests. */
async function waitForPrintEnd(browser, count) {
  await browser.waitUntil(async () => printRequests().length >= count, { timeout: 120000, timeoutMsg: 'no print request' });
  await waitInPage(browser, 'the print to end', () => !document.getElementById('rz-print-sheets') && window.rovozirovStore.getState().busyMessage === null);
}

const isHighlight = ([r, g, b]) => r > 220 && g > 90 && g < 190 && Math.abs(g - b) < 30;
const isInk = ([r, g, b]) => r < 128 && g < 128 && b < 128;

/** Of one printed sheet: how many pixels show ink and the highlight, and where the ink sits (0 top, 1 bottom). */
function sheetSummary(path, sheet) {
  const image = renderedPage(path, sheet, 30);
  let ink = 0;
  let highlight = 0;
  let inkRows = 0;
  for (let y = 0; y < image.height; y++) {
    for (let x = 0; x < image.width; x++) {
      const colour = image.pixel(x, y);
      if (isInk(colour)) {
        ink++;
        inkRows += y;
      } else if (isHighlight(colour)) {
        highlight++;
      }
    }
  }
  return { ink, highlight, inkCentre: ink ? inkRows / ink / image.height : null };
}

test('printing: one sheet per page in order with the marks drawn in; the tab keeps its changes', async () => {
  const { browser } = app;
  await openDocument(browser, join(work, 'mixed.pdf'));
  await browser.execute((mark) => window.rovozirovStore.getState().addAnnotation(mark), HIGHLIGHT);
  const before = await activeTab(browser);
  const printed = join(work, 'printed.pdf');
  const since = await toastCount(browser);
  app.dialogScript({ print: printed, record });
  await printFromFileMenu(browser);
  await waitForPrintEnd(browser, 1);

  assert.equal(checkedPageCount(printed), 3);
  const sheets = [1, 2, 3].map((n) => sheetSummary(printed, n));
  for (const [i, sheet] of sheets.entries()) assert.ok(sheet.ink > 100, `sheet ${i + 1} shows its page: ${JSON.stringify(sheet)}`);
  assert.deepEqual(sheets.map((s) => s.highlight > 50), [false, true, false], JSON.stringify(sheets));
  assert.ok(sheets[0].inkCentre < 0.4 && sheets[2].inkCentre > 0.6, `pages in order: ${JSON.stringify(sheets)}`);
  execFileSync('pdftoppm', ['-r', '40', '-png', printed, join(outDir, 'exports-printed-sheet')]);

  assert.deepEqual(await activeTab(browser), before);
  assert.equal(before.isDirty, true);
  assert.deepEqual(before.marks, [HIGHLIGHT.id]);
  assert.deepEqual(await toastsSince(browser, since), []);
});

test('printing cancelled in the dialog writes nothing and shows no toast', async () => {
  const { browser } = app;
  const cancelled = join(work, 'cancelled.pdf');
  const since = await toastCount(browser);
  app.dialogScript({ print: null, record });
  await pressCtrlP(browser);
  await waitForPrintEnd(browser, 2);
  assert.equal(existsSync(cancelled), false);
  assert.deepEqual(await toastsSince(browser, since), []);
});

test('PDF/A: the copy is offered under _PDFA2b and the tab stays as it was', async () => {
  const { browser } = app;
  const before = await activeTab(browser);
  const copy = join(work, 'archival.pdf');
  const since = await toastCount(browser);
  app.dialogScript({ save: copy, record });
  await runExport(browser, 'exportPdfA', 'PDF/A-2b');
  assert.equal(await waitForToast(browser, 'Saved archival', since), 'Saved archival PDF/A-2b PDF!');
  assert.equal(saveRequests().at(-1).request.options.defaultPath, join(work, 'mixed_PDFA2b.pdf'));
  assert.equal(checkedPageCount(copy), 3);
  // The mark is burned into the copy.
  assert.ok(sheetSummary(copy, 2).highlight > 50);
  assert.deepEqual(await activeTab(browser), before);
});

test('page PNG: the picture has the pixel size of the viewer canvas', async () => {
  const { browser } = app;
  // Page 2 is the landscape one, drawn at a zoom other than 1.
  await browser.execute(() => {
    const state = window.rovozirovStore.getState();
    state.setCurrentPage(2);
    state.setZoom(1.5);
  });
  const canvas = await waitInPage(browser, 'page 2 drawn at 150 %', () => {
    const canvas = document.querySelector('[data-testid="active-page"] [data-testid="page-canvas"] canvas');
    return canvas && canvas.width > canvas.height && canvas.width > 1000 ? { width: canvas.width, height: canvas.height } : null;
  });
  const png = join(work, 'page.png');
  const since = await toastCount(browser);
  app.dialogScript({ save: png, record });
  await runExport(browser, 'exportPagePng');
  assert.equal(await waitForToast(browser, 'Page 2 exported', since), 'Page 2 exported as PNG!');
  assert.equal(saveRequests().at(-1).request.options.defaultPath, join(work, 'mixed_page2.png'));
  const header = readFileSync(png);
  assert.equal(header.subarray(1, 4).toString('latin1'), 'PNG');
  assert.deepEqual({ width: header.readUInt32BE(16), height: header.readUInt32BE(20) }, canvas);
  await browser.execute(() => window.rovozirovStore.getState().setZoom(1));
});

test('Rich Text: the image page is read by OCR, and LibreOffice reads every page back', async () => {
  const { browser } = app;
  await openDocument(browser, join(work, 'report.pdf'));
  const rtf = join(work, 'report-out.rtf');
  const since = await toastCount(browser);
  app.dialogScript({ save: rtf, record });
  await runExport(browser, 'exportRtf');
  const toast = await waitForToast(browser, 'Exported', since);
  await browser.$('[data-testid="toast"]').waitForDisplayed();
  await screenshot(browser, 'exports-rtf-toast');
  assert.equal(toast, 'Exported 3 page(s) to Rich Text (.rtf) (1 image page(s) read via OCR)!');
  assert.equal(saveRequests().at(-1).request.options.defaultPath, join(work, 'report.rtf'));
  assert.match(readFileSync(rtf, 'latin1'), /^\{\\rtf1\\ansi\\ansicpg1252\\deff0/);

  const text = officeText(rtf);
  for (const expected of ['Page 1', 'Page 2', 'Page 3', RECOGNISED_WORD, 'Braces {kept} and back\\slash C:\\temp\\notes', 'café report']) {
    assert.ok(text.includes(expected), `"${expected}" in ${JSON.stringify(text)}`);
  }
});

test('plain text: a "=== Page N ===" block per page', async () => {
  const { browser } = app;
  const txt = join(work, 'report-out.txt');
  const since = await toastCount(browser);
  app.dialogScript({ save: txt, record });
  await runExport(browser, 'exportText');
  assert.equal(await waitForToast(browser, 'Exported', since), 'Exported 3 page(s) to .txt (1 image page(s) read via OCR)!');
  assert.equal(saveRequests().at(-1).request.options.defaultPath, join(work, 'report.txt'));
  const blocks = readFileSync(txt, 'utf8').split('\n\n');
  assert.equal(blocks.length, 3);
  assert.match(blocks[0], /^=== Page 1 ===\nBraces \{kept\} and back\\slash C:\\temp\\notes$/);
  assert.match(blocks[1], new RegExp(`^=== Page 2 ===\\n${RECOGNISED_WORD}$`));
  assert.equal(blocks[2], '=== Page 3 ===\nClosing page of the café report');
});

test('images to PDF: the chosen pictures become a document that opens in a new tab', async () => {
  const { browser } = app;
  const pictures = join(work, 'pictures');
  execFileSync('mkdir', ['-p', pictures]);
  execFileSync('pdftoppm', ['-r', '30', '-png', join(work, 'mixed.pdf'), join(pictures, 'page')]);
  const images = readdirSync(pictures).sort().map((name) => join(pictures, name));
  const output = join(work, 'images_combined.pdf');
  rmSync(output, { force: true });
  const since = await toastCount(browser);
  app.dialogScript({ open: images, save: output, record });
  await runExport(browser, 'imagesToPdf');
  assert.equal(await waitForToast(browser, 'Created', since), 'Created 3-page PDF from images!');
  await waitInPage(browser, 'the new tab', () => window.rovozirovStore.getState().getActiveTab()?.fileName === 'images_combined.pdf');
  assert.equal((await activeTab(browser)).numPages, 3);
  assert.equal(saveRequests().at(-1).request.options.defaultPath, join(work, 'images_combined.pdf'));
  assert.equal(checkedPageCount(output), 3);
  await screenshot(browser, 'exports-images-to-pdf');
});
