// A tab and the file it stands for, through the sequences that used to lose
// pages or changes: a mark undone right after opening keeps every page; one
// file opened by two paths is one tab; a combine written over an open
// document shows in that tab (or, over unsaved work, says so); and a save
// over a file that changed on disk asks first.

import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readFileSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { after, before, test } from 'node:test';
import { removeDir } from '../support/app.mjs';
import {
  checkedPageCount,
  chipNames,
  dialogText,
  startDocumentWindow,
  toastCount,
  waitForToast,
  waitInPage,
} from '../support/documents.mjs';
import { pdfText } from '../support/fixtures.mjs';
import { click, openModal, screenshot } from '../support/page.mjs';
import { textPdf } from '../support/pdf.mjs';

let app;
let browser;
let work;
const file = (name) => join(work, name);

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'rovozirov-e2e-tab-files-'));
  mkdirSync(file('sub'));
  writeFileSync(file('four.pdf'), textPdf(['Four 1', 'Four 2', 'Four 3', 'Four 4']));
  writeFileSync(file('same.pdf'), textPdf(['Same 1', 'Same 2']));
  symlinkSync(file('same.pdf'), file('link.pdf'));
  writeFileSync(file('five.pdf'), textPdf(['Five 1', 'Five 2', 'Five 3', 'Five 4', 'Five 5']));
  writeFileSync(file('a.pdf'), textPdf(['A1']));
  writeFileSync(file('b.pdf'), textPdf(['B1', 'B2']));
  app = await startDocumentWindow();
  browser = app.browser;
});

after(async () => {
  await app?.close();
  removeDir(work);
});

const activeTab = () =>
  browser.execute(() => {
    const tab = window.rovozirovStore.getState().getActiveTab();
    return tab && { fileName: tab.fileName, pages: tab.numPages, isDirty: tab.isDirty, marks: tab.annotations.length, history: tab.historyIndex };
  });
const waitIdle = () => waitInPage(browser, 'the command to end', () => window.rovozirovStore.getState().busyMessage === null);
const words = (text) => text.replace(/\s+/g, ' ').trim();

/** Ctrl+O on `path`; waits until the tab named `name` is active and the command has ended. */
async function openWithCtrlO(path, name = basename(path)) {
  app.dialogScript({ open: [path] });
  await browser.keys(['Control', 'o']);
  await waitInPage(browser, `the tab of ${path}`, (n) => window.rovozirovStore.getState().getActiveTab()?.fileName === n, name);
  await waitIdle();
}

/** Waits until the active page shows a picture with ink on it. */
async function waitForPagePicture() {
  await waitInPage(browser, 'the page picture', () => {
    const canvas = document.querySelector('[data-testid="page-canvas"] canvas');
    if (!canvas || canvas.width === 0) return false;
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    for (let i = 0; i < data.length; i += 4) if (data[i] < 100) return true;
    return false;
  });
}

/** Drags on the active page from one point to another, given in page fractions. */
async function dragOnPage(from, to) {
  const rect = await browser.execute(() => {
    const r = document.querySelector('[data-testid="annotation-overlay"]').getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
  const at = ([fx, fy]) => ({ x: Math.round(rect.left + fx * rect.width), y: Math.round(rect.top + fy * rect.height), origin: 'viewport' });
  let action = browser.action('pointer', { parameters: { pointerType: 'mouse' } }).move(at(from)).down();
  for (let i = 1; i <= 5; i += 1) {
    action = action.move({ ...at([from[0] + ((to[0] - from[0]) * i) / 5, from[1] + ((to[1] - from[1]) * i) / 5]), duration: 10 });
  }
  await action.up().perform();
}

/** What the window shows of the active document's page count: status bar, thumbnails, organizer cards. */
async function shownPageCounts() {
  await openModal(browser, 'pageOrganizer');
  await waitInPage(browser, 'the organizer', () => document.querySelector('[data-testid="organizer-grid"]') !== null);
  const counts = await browser.execute(() => ({
    status: document.querySelector('[data-testid="status-page-count"]').textContent,
    thumbnails: document.querySelectorAll('[data-testid="pages-view"] [data-thumb-page]').length,
    cards: document.querySelectorAll('[data-testid^="organizer-card-"]').length,
  }));
  return counts;
}

test('a mark drawn and undone right after opening keeps all four pages, on screen and in the saved file', async () => {
  await openWithCtrlO(file('four.pdf'));
  await browser.execute(() => window.rovozirovStore.getState().setZoom(0.6));
  await waitForPagePicture();
  await browser.execute(() => window.rovozirovStore.getState().setActiveTool('rect'));
  await dragOnPage([0.2, 0.2], [0.5, 0.4]);
  await waitInPage(browser, 'the rectangle', () => window.rovozirovStore.getState().getActiveTab().annotations.length === 1);
  await browser.execute(() => window.rovozirovStore.getState().setActiveTool('select'));
  await browser.keys(['Control', 'z']);
  await waitInPage(browser, 'the undo', () => window.rovozirovStore.getState().getActiveTab().annotations.length === 0);

  assert.deepEqual(await activeTab(), { fileName: 'four.pdf', pages: 4, isDirty: false, marks: 0, history: 0 });
  await waitInPage(browser, 'four thumbnails', () => document.querySelectorAll('[data-testid="pages-view"] [data-thumb-page]').length === 4);
  assert.deepEqual(await shownPageCounts(), { status: 'OF 4', thumbnails: 4, cards: 4 });
  await screenshot(browser, 'tab-files-undo-organizer');

  const since = await toastCount(browser);
  await click(browser, 'organizer-apply');
  await waitForToast(browser, 'Applied order for 4 page(s)', since);
  await browser.keys(['Control', 's']);
  await waitForToast(browser, 'Changes saved successfully!', since);
  assert.equal(checkedPageCount(file('four.pdf')), 4);
  assert.equal(words(pdfText(file('four.pdf'))), 'Four 1 Four 2 Four 3 Four 4');
});

test('same.pdf, sub/../same.pdf and a link to it open one tab', async () => {
  await openWithCtrlO(file('same.pdf'));
  await openWithCtrlO(file('four.pdf'));
  // (path.join would take the ".." out.)
  for (const other of [`${work}/sub/../same.pdf`, file('link.pdf')]) {
    await openWithCtrlO(other, 'same.pdf');
    assert.deepEqual(await chipNames(browser), ['four.pdf', 'same.pdf'], other);
    assert.equal((await activeTab()).fileName, 'same.pdf', other);
    await browser.execute(() => {
      const state = window.rovozirovStore.getState();
      state.setActiveTab(state.tabs[0].id);
    });
  }
  await screenshot(browser, 'tab-files-one-tab');
});

async function combineInto(target) {
  await openModal(browser, 'merge');
  app.dialogScript({ open: [file('a.pdf'), file('b.pdf')] });
  await click(browser, 'merge-add-files');
  await waitInPage(browser, 'two rows', () => document.querySelectorAll('[data-testid="merge-row"]').length === 2);
  app.dialogScript({ save: target });
  await click(browser, 'merge-start');
  await waitInPage(browser, 'the combine to end', () => window.rovozirovStore.getState().activeModal === null);
  await waitIdle();
}

test('a combine written over an open clean document shows its pages in that tab', async () => {
  await openWithCtrlO(file('five.pdf'));
  await openWithCtrlO(file('four.pdf'));
  await combineInto(file('five.pdf'));
  assert.equal(checkedPageCount(file('five.pdf')), 3);
  assert.deepEqual(await chipNames(browser), ['four.pdf', 'same.pdf', 'five.pdf']);
  assert.deepEqual(await activeTab(), { fileName: 'five.pdf', pages: 3, isDirty: false, marks: 0, history: 0 });
  await waitInPage(browser, 'three thumbnails', () => document.querySelectorAll('[data-testid="pages-view"] [data-thumb-page]').length === 3);
  await waitInPage(browser, 'OF 3', () => document.querySelector('[data-testid="status-page-count"]').textContent === 'OF 3');
  await waitForPagePicture();
  await screenshot(browser, 'tab-files-combined-over-open');
});

test('over a document with unsaved changes the combine leaves them and says so; saving then asks first', async () => {
  await browser.execute(() =>
    window.rovozirovStore.getState().addAnnotation({ id: 'kept', page: 1, kind: 'rect', x: 0.1, y: 0.1, width: 0.3, height: 0.2, color: '#FF6B1A' }),
  );
  await openWithCtrlO(file('four.pdf'));
  await combineInto(file('five.pdf'));
  const combined = readFileSync(file('five.pdf'));
  assert.deepEqual(await activeTab(), { fileName: 'five.pdf', pages: 3, isDirty: true, marks: 1, history: 1 });
  await waitInPage(browser, 'the notice', () => document.querySelector('[data-testid="confirm-dialog"]') !== null);
  assert.match(await dialogText(browser), /"five\.pdf" was changed on disk, but its tab has unsaved changes, so it still shows them/);
  await screenshot(browser, 'tab-files-not-reloaded');
  await click(browser, 'confirm-ok');

  writeFileSync(file('five.pdf'), textPdf(['Theirs']));
  const theirs = readFileSync(file('five.pdf'));
  assert.notDeepEqual(theirs, combined);
  await browser.keys(['Control', 's']);
  await waitInPage(browser, 'the question', () => document.querySelector('[data-testid="confirm-dialog"]') !== null);
  assert.match(await dialogText(browser), /File Changed on Disk.*"five\.pdf" was changed on disk after it was opened or last saved here/);
  await screenshot(browser, 'tab-files-changed-on-disk');
  await click(browser, 'confirm-cancel');
  await waitIdle();
  assert.deepEqual(readFileSync(file('five.pdf')), theirs);
  assert.equal((await activeTab()).isDirty, true);

  const since = await toastCount(browser);
  await browser.keys(['Control', 's']);
  await waitInPage(browser, 'the question', () => document.querySelector('[data-testid="confirm-dialog"]') !== null);
  await click(browser, 'confirm-ok');
  await waitForToast(browser, 'Changes saved successfully!', since);
  assert.equal(checkedPageCount(file('five.pdf')), 3);
  assert.equal(words(pdfText(file('five.pdf'))), 'A1 B1 B2');
  assert.deepEqual(await activeTab(), { fileName: 'five.pdf', pages: 3, isDirty: false, marks: 0, history: 0 });
});
