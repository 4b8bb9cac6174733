// The pages keep being drawn through every edit that changes the current page
// together with the document: after each edit the current page shows its
// picture, the Pages view of the 50-page document shows the pictures of its
// pages 1-40 in their new order, nothing of the drawing hangs, and the next
// document opened is drawn.

import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { outDir, removeDir } from '../support/app.mjs';
import { recordedRequests, screenshot, startDocumentWindow, waitInPage } from '../support/documents.mjs';
import { click, openDocument } from '../support/page.mjs';
import {
  pageMenu,
  pointIn,
  pressAndMove,
  releaseButton,
  thumbBox,
  waitForActiveInk,
  waitForDrawingAtRest,
  waitForThumbnailPictures,
} from '../support/pageViews.mjs';
import { longPdf } from '../support/viewerPdfs.mjs';

const PAGES = 50;
const PICTURED = 40;

let app;
let browser;
let work;
let fifty;
let next;
/** The thumbnail of each page 1..40 of the untouched document. */
let pictures;
let opened = 0;
const file = (name) => join(work, name);

/** The test documents' black band of original page `page`. */
const band = (page) => {
  const top = 0.05 + ((page - 1) % 10) * 0.08;
  return [top, top + 0.04];
};
const identity = (count = PAGES) => Array.from({ length: count }, (_, i) => i + 1);

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'rovozirov-e2e-redraw-'));
  fifty = longPdf(PAGES);
  next = longPdf(3);
  app = await startDocumentWindow();
  browser = app.browser;
  await openFifty();
  pictures = await waitForThumbnailPictures(browser, identity(PICTURED).map(() => null), 'the first thumbnails');
  await waitForDrawingAtRest(browser);
});

after(async () => {
  await app?.close();
  removeDir(work);
});

const store = (method, ...args) => browser.execute((m, a) => window.rovozirovStore.getState()[m](...a), method, args);
const active = () =>
  browser.execute(() => {
    const t = window.rovozirovStore.getState().getActiveTab();
    return { id: t.id, numPages: t.numPages, currentPage: t.currentPage, revision: t.revision };
  });
const waitForPageCount = (count) =>
  waitInPage(browser, `${count} pages`, (n) => window.rovozirovStore.getState().getActiveTab().numPages === n, count);

/** A fresh copy of the 50-page document, opened in a tab of its own. */
async function openFifty() {
  opened += 1;
  const path = file(`fifty-${opened}.pdf`);
  writeFileSync(path, fifty);
  const id = await openDocument(browser, path);
  await waitForActiveInk(browser, 1, band(1));
  return id;
}

/**
 * What every edit must leave: the current page drawn as page
 * `order[current - 1]` of the original, the thumbnails of positions 1..40 those
 * of their original pages (`turned` positions: any picture), the drawing at
 * rest, and the next document drawn.
 */
async function assertDrawnAfterEdit(order, { turned = [], shot } = {}) {
  const { currentPage, numPages } = await active();
  assert.equal(numPages, order.length);
  await waitForActiveInk(browser, currentPage, turned.includes(currentPage) ? undefined : band(order[currentPage - 1]));
  const expected = order.slice(0, PICTURED).map((original, i) => (original <= PICTURED && !turned.includes(i + 1) ? pictures[original - 1] : null));
  await waitForThumbnailPictures(browser, expected, 'the thumbnails of the pages in their new order');
  await waitForDrawingAtRest(browser);
  if (shot) await screenshot(browser, join(outDir, `redraw-after-${shot}.png`));

  const nextPath = file(`next-${opened}.pdf`);
  writeFileSync(nextPath, next);
  await openDocument(browser, nextPath);
  await waitForActiveInk(browser, 1, band(1));
  await waitForThumbnailPictures(browser, [null, null, null], 'the next document\'s thumbnails');
  await waitForDrawingAtRest(browser);
}

test('Duplicate from the page menu', async () => {
  await openFifty();
  await pageMenu(browser, 3, 'Duplicate');
  await waitForPageCount(51);
  assert.equal((await active()).currentPage, 4);
  await assertDrawnAfterEdit([1, 2, 3, ...identity().slice(2)], { shot: 'duplicate' });
});

test('Copy and Paste within the document', async () => {
  await openFifty();
  await pageMenu(browser, 2, 'Copy');
  await pageMenu(browser, 5, 'Paste');
  await waitForPageCount(51);
  assert.equal((await active()).currentPage, 6);
  await assertDrawnAfterEdit([1, 2, 3, 4, 5, 2, ...identity().slice(5)], { shot: 'paste' });
});

test('a page dragged to another place in the Pages view', async () => {
  await openFifty();
  const { revision } = await active();
  // Both entries on screen before either is pointed at.
  const to = await pointIn(browser, thumbBox(3));
  const from = await pointIn(browser, thumbBox(2));
  await pressAndMove(browser, from, to);
  await waitInPage(browser, 'the drag label', () => document.querySelector('[data-testid="drag-label"]')?.textContent === 'Moving Page 2 → Position 3');
  await releaseButton(browser);
  await waitInPage(browser, 'the new order', (r) => window.rovozirovStore.getState().getActiveTab().revision > r, revision);
  assert.equal((await active()).currentPage, 3);
  await assertDrawnAfterEdit([1, 3, 2, ...identity().slice(3)], { shot: 'drag' });
});

test('a page dropped into the side-by-side pane', async () => {
  const other = file(`other-${opened}.pdf`);
  writeFileSync(other, longPdf(2));
  const otherId = await openDocument(browser, other);
  const source = await openFifty();
  await store('setSplitTabId', otherId);
  await waitInPage(browser, 'the pane\'s pictures', () => document.querySelectorAll('[data-testid="split-pane"] [data-thumb-page] img').length === 2);
  await pressAndMove(browser, await pointIn(browser, thumbBox(2)), await pointIn(browser, thumbBox(1, 'split-pane'), 0.5, 0.1));
  await waitInPage(browser, 'the insert label', () => document.querySelector('[data-testid="drag-label"]')?.textContent.startsWith('Insert Page 2'));
  await releaseButton(browser);
  await waitInPage(browser, 'three pages in the pane\'s document', (id) => window.rovozirovStore.getState().tabs.find((t) => t.id === id).numPages === 3, otherId);
  assert.equal((await active()).id, source);
  await screenshot(browser, join(outDir, 'redraw-side-by-side-drop.png'));
  await store('setSplitTabId', null);
  await assertDrawnAfterEdit([1, ...identity().slice(2)], { shot: 'side-by-side-drop' });
});

test('Insert Blank Page, then Undo', async () => {
  await openFifty();
  await pageMenu(browser, 3, 'Insert Blank Page');
  await waitForPageCount(51);
  await browser.keys(['Control', 'z']);
  await waitForPageCount(50);
  await assertDrawnAfterEdit(identity(), { shot: 'insert-undo' });
});

test('Delete, Undo and Redo', async () => {
  await openFifty();
  await pageMenu(browser, 3, 'Delete Pages...');
  await click(browser, 'confirm-ok');
  await waitForPageCount(49);
  await browser.keys(['Control', 'z']);
  await waitForPageCount(50);
  await browser.keys(['Control', 'y']);
  await waitForPageCount(49);
  await assertDrawnAfterEdit(identity().filter((page) => page !== 3), { shot: 'delete-undo-redo' });
});

test('Rotate Right in the Continuous view', async () => {
  await openFifty();
  await (await browser.$('[title="Continuous"]')).click();
  await click(browser, 'ribbon-tab-home');
  const turned = [];
  for (const page of [1, 2, 3]) {
    await store('setCurrentPage', page);
    const { revision } = await active();
    await click(browser, 'home-rotate');
    await click(browser, 'menu-rotate-right');
    await waitInPage(browser, `page ${page} turned`, (r) => window.rovozirovStore.getState().getActiveTab().revision > r, revision);
    turned.push(page);
  }
  await screenshot(browser, join(outDir, 'redraw-rotated-continuous.png'));
  await assertDrawnAfterEdit(identity(), { turned, shot: 'rotate-continuous' });
  await (await browser.$('[title="Single Page"]')).click();
});

test('printing from the page menu', async () => {
  const record = file('dialogs.jsonl');
  const small = file('printed-source.pdf');
  writeFileSync(small, longPdf(3));
  await openDocument(browser, small);
  await waitForActiveInk(browser, 1, band(1));
  app.dialogScript({ print: file('printed.pdf'), record });
  await pageMenu(browser, 1, 'Print Pages...');
  await browser.waitUntil(async () => recordedRequests(record).some((r) => r.kind === 'print'), { timeout: 120000, timeoutMsg: 'no print request' });
  await waitInPage(browser, 'the print to end', () => !document.getElementById('rz-print-sheets') && window.rovozirovStore.getState().busyMessage === null);
  await openFifty();
  await assertDrawnAfterEdit(identity(), { shot: 'print' });
});
