// The left sidebar in the window: thumbnails and the page menu, bookmarks,
// search, the list of marks and the security state; page drag within a
// document and between two shown side by side, and Copy / Paste across
// documents. Saved files are read back with pdftotext.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { removeDir } from '../support/app.mjs';
import { startDocumentWindow, toastCount, waitForToast, waitInPage } from '../support/documents.mjs';
import { openDocument, screenshot, setField } from '../support/page.mjs';
import { pointIn as pointAt, thumbBox } from '../support/pageViews.mjs';
import { bandedPdf, longPdf } from '../support/viewerPdfs.mjs';

let app;
let browser;
let work;
const file = (name) => join(work, name);

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'rovozirov-e2e-sidebar-'));
  writeFileSync(
    file('three.pdf'),
    bandedPdf(
      [
        { band: [0.08, 0.14], text: 'Alpha first page' },
        { band: [0.3, 0.36], text: 'Beta second page' },
        { band: [0.45, 0.51], text: 'Gamma third page' },
      ],
      { bookmarks: ['Chapter One', 'Chapter Two', 'Chapter Three'] },
    ),
  );
  writeFileSync(file('one.pdf'), bandedPdf([{ band: [0.1, 0.2], text: 'Only page' }]));
  writeFileSync(file('long.pdf'), longPdf(50));
  writeFileSync(file('two.pdf'), bandedPdf([{ band: [0.6, 0.7], text: 'Other first' }, { band: [0.8, 0.9], text: 'Other second' }]));
  app = await startDocumentWindow();
  browser = app.browser;
});

after(async () => {
  await app?.close();
  removeDir(work);
});

const state = (fn, ...args) => browser.execute(fn, ...args);
const store = (method, ...args) => state((m, a) => window.rovozirovStore.getState()[m](...a), method, args);
const tab = () =>
  state(() => {
    const t = window.rovozirovStore.getState().getActiveTab();
    return t && { id: t.id, fileName: t.fileName, currentPage: t.currentPage, numPages: t.numPages, revision: t.revision, annotations: t.annotations };
  });
const tabIdOf = (name) => state((n) => window.rovozirovStore.getState().tabs.find((t) => t.fileName === n).id, name);
const $ = (selector) => browser.$(selector);
const pdfPages = (path) =>
  execFileSync('pdftotext', ['-layout', path, '-'], { encoding: 'utf8' })
    .split('\f')
    .slice(0, -1)
    .map((page) => page.trim());

const pointIn = (selector, fx, fy) => pointAt(browser, selector, fx, fy);

/** Presses at `from`, moves in steps to `to` and (unless `hold`) lets go. */
async function dragBetween(from, to, { hold = false } = {}) {
  let action = browser.action('pointer', { parameters: { pointerType: 'mouse' } }).move({ x: from.x, y: from.y, origin: 'viewport' }).down();
  for (let i = 1; i <= 6; i++) {
    action = action.move({ x: Math.round(from.x + ((to.x - from.x) * i) / 6), y: Math.round(from.y + ((to.y - from.y) * i) / 6), origin: 'viewport', duration: 20 });
  }
  await action.perform(hold);
}

const release = () => browser.action('pointer', { parameters: { pointerType: 'mouse' } }).up().perform();

async function contextMenuOn(selector) {
  await state((s) => {
    const el = document.querySelector(s);
    const r = el.getBoundingClientRect();
    el.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: r.left + r.width / 2, clientY: r.top + r.height / 2 }));
  }, selector);
  await (await $('[data-testid="page-menu"]')).waitForDisplayed({ timeout: 10000 });
}

const menuEntry = (label) =>
  state((l) => {
    const b = [...document.querySelectorAll('[data-testid="page-menu"] [role="menuitem"]')].find((e) => e.textContent === l);
    return b && { disabled: b.disabled };
  }, label);

const pressMenuEntry = (label) =>
  state((l) => [...document.querySelectorAll('[data-testid="page-menu"] [role="menuitem"]')].find((e) => e.textContent === l).click(), label);

async function saveActive() {
  const since = await toastCount(browser);
  await browser.keys(['Control', 's']);
  await waitForToast(browser, 'Changes saved successfully!', since);
}

async function waitForThumbnails(pages) {
  await waitInPage(
    browser,
    `thumbnails of pages ${pages.join(', ')}`,
    (pages) => pages.every((p) => document.querySelector(`[data-testid="pages-view"] [data-thumb-page="${p}"] img`)?.src.startsWith('data:image/jpeg')),
    pages,
  );
}

test('the Pages view shows a JPEG thumbnail per page, and a click on one shows its page', async () => {
  await openDocument(browser, file('three.pdf'));
  await waitForThumbnails([1, 2, 3]);
  await (await $(thumbBox(2))).click();
  await waitInPage(browser, 'page 2', () => window.rovozirovStore.getState().getActiveTab().currentPage === 2);
  await screenshot(browser, 'sidebar-pages');
});

test('a 50-page document has pictures for pages 1 to 40 and its last entry reads "Page 50"', async () => {
  const id = await openDocument(browser, file('long.pdf'));
  await waitForThumbnails(Array.from({ length: 40 }, (_, i) => i + 1));
  const facts = await state(() => ({
    entries: document.querySelectorAll('[data-testid="pages-view"] [data-thumb-page]').length,
    pictures: document.querySelectorAll('[data-testid="pages-view"] [data-thumb-page] img').length,
    last: document.querySelector('[data-testid="pages-view"] [data-thumb-page="50"]').textContent,
  }));
  assert.deepEqual(facts, { entries: 50, pictures: 40, last: 'Page 50' });
  await store('closeTab', id);
});

test('"Delete Pages..." is disabled in a one-page document', async () => {
  const id = await openDocument(browser, file('one.pdf'));
  await contextMenuOn(thumbBox(1));
  assert.deepEqual(await menuEntry('Delete Pages...'), { disabled: true });
  assert.deepEqual(await menuEntry('Rotate Pages...'), { disabled: false });
  await screenshot(browser, 'sidebar-page-menu');
  await state(() => document.body.dispatchEvent(new MouseEvent('mousedown', { bubbles: true })));
  await (await $('[data-testid="page-menu"]')).waitForExist({ reverse: true, timeout: 10000 });
  await store('closeTab', id);
});

test('bookmarks list the chapters with their pages, and one pressed shows its page', async () => {
  await (await $('[title="Bookmarks"]')).click();
  await waitInPage(browser, 'three bookmarks', () => document.querySelectorAll('[data-testid="bookmark-row"]').length === 3);
  const rows = await state(() => [...document.querySelectorAll('[data-testid="bookmark-row"]')].map((r) => r.textContent));
  assert.deepEqual(rows, ['Chapter Onep.1', 'Chapter Twop.2', 'Chapter Threep.3']);
  await screenshot(browser, 'sidebar-bookmarks');
  await (await browser.$$('[data-testid="bookmark-row"]'))[2].click();
  await waitInPage(browser, 'page 3', () => window.rovozirovStore.getState().getActiveTab().currentPage === 3);
});

test('Ctrl+F focuses the search box; "gamma" is found once, on page 3', async () => {
  await store('setCurrentPage', 1);
  await browser.keys(['Control', 'f']);
  await waitInPage(browser, 'the focused search box', () => document.activeElement?.placeholder === 'Search text across all pages...');
  await setField(browser, 'sidebar-search-input', 'gamma');
  await browser.keys(['Enter']);
  await waitInPage(browser, 'the count', () => document.querySelector('[data-testid="search-count"]')?.textContent === 'Found 1 match(es)');
  await (await $('[data-testid="search-hit"]')).click();
  await waitInPage(browser, 'the pill', () => document.querySelector('[data-testid="search-pill"]')?.textContent === 'Matches on page 3: 1');
  await screenshot(browser, 'sidebar-search');
});

test('a mark is listed under Tags & Annotations; its delete button removes it and Ctrl+Z brings it back', async () => {
  await store('addAnnotation', { id: 'e2e-rect', page: 2, kind: 'rect', x: 0.2, y: 0.6, width: 0.2, height: 0.1, color: '#FF6B1A' });
  await (await $('[title="Tags & Annotations"]')).click();
  await waitInPage(browser, 'the listed mark', () => document.querySelectorAll('[data-testid="mark-row"]').length === 1);
  await (await $('[data-testid="mark-delete"]')).click();
  await waitInPage(browser, 'no mark', () => window.rovozirovStore.getState().getActiveTab().annotations.length === 0);
  await browser.keys(['Control', 'z']);
  await waitInPage(browser, 'the mark back', () => document.querySelectorAll('[data-testid="mark-row"]').length === 1);
  // Back to no marks, so the saved pages below show only their own content.
  await browser.keys(['Control', 'z']);
  await waitInPage(browser, 'no mark', () => window.rovozirovStore.getState().getActiveTab().annotations.length === 0);
});

test('the security view reads the document\'s state', async () => {
  await (await $('[title="Security & Protection"]')).click();
  const status = await waitInPage(browser, 'the status', () => document.querySelector('[data-testid="security-status"]')?.textContent);
  assert.equal(status, 'Unprotected PDFVersion: PDF 1.7 • 3 page(s)');
});

test('dragging thumbnail 1 onto thumbnail 3 gives the order 2, 3, 1', async () => {
  await (await $('[title="Pages"]')).click();
  await waitForThumbnails([1, 2, 3]);
  const before = await tab();
  await dragBetween(await pointIn(thumbBox(1)), await pointIn(thumbBox(3)), { hold: true });
  await waitInPage(browser, 'the drag label', () => document.querySelector('[data-testid="drag-label"]')?.textContent === 'Moving Page 1 → Position 3');
  await screenshot(browser, 'sidebar-drag-label');
  await release();
  await waitInPage(browser, 'the new order', (r) => window.rovozirovStore.getState().getActiveTab().revision > r, before.revision);
  await saveActive();
  const pages = pdfPages(file('three.pdf'));
  assert.deepEqual(pages.map((p) => p.split(/\s+/)[0]), ['Beta', 'Gamma', 'Alpha']);
});

test('a Ctrl-drag duplicates a page, and Ctrl+Z takes the duplicate back', async () => {
  await waitForThumbnails([1, 2, 3]);
  await browser.action('key').down('\uE009').perform(true);
  await dragBetween(await pointIn(thumbBox(1)), await pointIn(thumbBox(2)), { hold: true });
  await waitInPage(browser, 'the copy label', () => document.querySelector('[data-testid="drag-label"]')?.textContent.startsWith('+ Duplicate Page 1'));
  await release();
  await browser.action('key').up('\uE009').perform();
  await waitInPage(browser, 'four pages', () => window.rovozirovStore.getState().getActiveTab().numPages === 4);
  await browser.keys(['Control', 'z']);
  await waitInPage(browser, 'three pages', () => window.rovozirovStore.getState().getActiveTab().numPages === 3);
});

test('side by side: a page dropped on the top of thumbnail 1 becomes the first page and leaves the other document', async () => {
  const main = (await tab()).id;
  await openDocument(browser, file('two.pdf'));
  const other = await tabIdOf('two.pdf');
  await store('setActiveTab', main);
  await (await $('[title="Show 2 tabs Side-by-Side"]')).click();
  await waitInPage(browser, 'the pane\'s pictures', () => document.querySelectorAll('[data-testid="split-pane"] [data-thumb-page] img').length === 2);
  await waitForThumbnails([1, 2, 3]);
  await screenshot(browser, 'side-by-side');

  await dragBetween(await pointIn(thumbBox(1, 'split-pane')), await pointIn(thumbBox(1), 0.5, 0.1), { hold: true });
  await waitInPage(browser, 'the insert label', () => document.querySelector('.rz-drag-label')?.textContent === 'Insert Page 1 → three.pdf (Position 1)');
  await release();
  await waitInPage(browser, 'four pages', () => window.rovozirovStore.getState().getActiveTab().numPages === 4);
  await waitInPage(browser, 'one page left', (id) => window.rovozirovStore.getState().tabs.find((t) => t.id === id).numPages === 1, other);
  await saveActive();
  await store('setActiveTab', other);
  await saveActive();
  assert.deepEqual(pdfPages(file('three.pdf')).map((p) => p.split(/\s+/)[0]), ['Other', 'Beta', 'Gamma', 'Alpha']);
  assert.match(pdfPages(file('three.pdf'))[0], /Other first/);
  assert.deepEqual(pdfPages(file('two.pdf')), ['Other second']);
});

test('Copy on page 2 of one document, then Paste on page 1 of the other, inserts the copied page', async () => {
  await store('setActiveTab', await tabIdOf('three.pdf'));
  await waitInPage(browser, 'four entries', () => document.querySelectorAll('[data-testid="pages-view"] [data-thumb-page]').length === 4);
  await contextMenuOn(thumbBox(2));
  await pressMenuEntry('Copy');
  await store('setActiveTab', await tabIdOf('two.pdf'));
  await waitInPage(browser, 'the one page', () => document.querySelectorAll('[data-testid="pages-view"] [data-thumb-page]').length === 1);
  await contextMenuOn(thumbBox(1));
  await pressMenuEntry('Paste');
  await waitInPage(browser, 'two pages', () => window.rovozirovStore.getState().getActiveTab().numPages === 2);
  await saveActive();
  assert.deepEqual(pdfPages(file('two.pdf')).map((p) => p.split(/\s+/)[0]), ['Other', 'Beta']);
  const main = await state(() => window.rovozirovStore.getState().tabs.find((t) => t.fileName === 'three.pdf').numPages);
  assert.equal(main, 4, 'the copied page stays in its own document');
});
