// The header in the real window: which controls work without a document
// (walked tab by tab against one table), a screenshot of every tab, the File
// menu and both forms of the Format tab, and the two actions that must stay
// one undo step however much they do: a slider drag and Repeat Mark.

import assert from 'node:assert/strict';
import { readFileSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { outDir, removeDir } from '../support/app.mjs';
import { clickId as clickTestId, screenshot, startDocumentWindow, toastCount, waitForToast, waitInPage } from '../support/documents.mjs';
import { textPdf } from '../support/pdf.mjs';

const noDocument = JSON.parse(readFileSync(new URL('../support/ribbon-no-document.json', import.meta.url), 'utf8'));

let app;
let browser;
let work;
const file = (name) => join(work, name);
const shot = (name) => screenshot(browser, join(outDir, name));

// A red 2 x 2 PNG for the image mark.
const RED_PNG =
  'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEElEQVR4nGP4z8AARAwQCgAf7gP9i18U1AAAAABJRU5ErkJggg==';

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'rovozirov-e2e-ribbon-'));
  writeFileSync(file('thirty.pdf'), textPdf(Array.from({ length: 30 }, (_, i) => `Page ${i + 1} of thirty`)));
  app = await startDocumentWindow();
  browser = app.browser;
});

after(async () => {
  await app?.close();
  removeDir(work);
});

const clickId = (id) => clickTestId(browser, id);
const store = (fn, ...args) => browser.execute(fn, ...args);

/** The header's enabled controls by id, drop-downs left out (or only those of `menuId`). */
function enabledControls(menuId = null) {
  return browser.execute((menuId) => {
    const root = menuId ? document.querySelector(`[data-testid="menu-${menuId}"]`) : document.querySelector('[data-testid="ribbon-header"]');
    return [...root.querySelectorAll('button, input, select')]
      .filter((control) => !control.disabled && control.dataset.testid)
      .filter((control) => menuId || !control.closest('[role="menu"]'))
      .map((control) => control.dataset.testid);
  }, menuId);
}

async function openRibbonTab(id) {
  await clickId(`ribbon-tab-${id}`);
  await waitInPage(browser, `the ${id} tab`, (id) => !!document.querySelector(`[data-testid="ribbon-body-${id}"]`), id);
}

async function openDocument(path) {
  app.dialogScript({ open: [path] });
  await clickId('title-open');
  await waitInPage(browser, 'the document', (name) => window.rovozirovStore.getState().getActiveTab()?.fileName === name, path.split('/').pop());
  await waitInPage(browser, 'the command to end', () => window.rovozirovStore.getState().busyMessage === null);
}

test('with no document open exactly the listed controls are enabled, tab by tab', async () => {
  for (const [tab, ids] of Object.entries(noDocument.tabs)) {
    await openRibbonTab(tab);
    assert.deepEqual((await enabledControls()).sort(), [...noDocument.everyTab, ...ids].sort(), tab);
    await shot(`ribbon-tab-${tab}.png`);
  }
  for (const [menuId, menu] of Object.entries(noDocument.menus)) {
    await openRibbonTab(menu.tab);
    await clickId(menu.opener);
    await (await browser.$(`[data-testid="menu-${menuId}"]`)).waitForDisplayed({ timeout: 30000 });
    assert.deepEqual(await enabledControls(menuId), menu.enabled, menuId);
    if (menuId === 'fileMenu') await shot('ribbon-file-menu.png');
    // A press outside the header closes it.
    await (await browser.$('[data-testid="status-bar"]')).click();
    await (await browser.$(`[data-testid="menu-${menuId}"]`)).waitForExist({ reverse: true, timeout: 30000 });
  }
});

test('the Format tab in its image and text forms', async () => {
  await openDocument(file('thirty.pdf'));
  await openRibbonTab('home');
  await shot('ribbon-tab-home-with-document.png');
  await store((png) => {
    const state = window.rovozirovStore.getState();
    state.addAnnotation({ id: 'picture', page: 1, kind: 'image', x: 0.1, y: 0.1, width: 0.3, height: 0.22, color: '#000000', imageData: png });
    state.addAnnotation({ id: 'words', page: 1, kind: 'text', x: 0.1, y: 0.5, width: 0.3, height: 0.05, color: '#111827', text: 'Hello', fontFamily: 'Times', fontSize: 18 });
  }, RED_PNG);
  await store(() => window.rovozirovStore.getState().setSelectedAnnotationId('picture'));
  await (await browser.$('[data-testid="format-image"]')).waitForDisplayed({ timeout: 30000 });
  assert.equal(await (await browser.$('[data-testid="ribbon-tab-format"]')).getText(), 'Image Format');
  await shot('ribbon-format-image.png');
  await store(() => window.rovozirovStore.getState().setSelectedAnnotationId('words'));
  await (await browser.$('[data-testid="format-text"]')).waitForDisplayed({ timeout: 30000 });
  assert.equal(await (await browser.$('[data-testid="format-font-family"]')).getValue(), 'Times New Roman');
  await shot('ribbon-format-text.png');
});

test('a 30-step slider drag is one undo step: one Ctrl+Z restores the width', async () => {
  await store(() => window.rovozirovStore.getState().setSelectedAnnotationId('picture'));
  const slider = await browser.$('[data-testid="format-width"]');
  await slider.waitForEnabled({ timeout: 30000 });
  const before = await store(() => {
    const tab = window.rovozirovStore.getState().getActiveTab();
    window.__widths = new Set();
    window.rovozirovStore.subscribe((state) => {
      const mark = state.getActiveTab()?.annotations.find((a) => a.id === 'picture');
      if (mark) window.__widths.add(mark.width);
    });
    return { historyIndex: tab.historyIndex, width: tab.annotations.find((a) => a.id === 'picture').width };
  });
  const box = await store(() => {
    const r = document.querySelector('[data-testid="format-width"]').getBoundingClientRect();
    return { x: r.x, y: r.y, width: r.width, height: r.height };
  });
  // The thumb of a 5..95 slider at 30 sits a quarter of the way along (less its own width).
  const y = Math.round(box.y + box.height / 2);
  const startX = Math.round(box.x + 8 + ((30 - 5) / 90) * (box.width - 16));
  const moves = Array.from({ length: 30 }, (_, i) => ({ type: 'pointerMove', duration: 0, origin: 'viewport', x: startX + (i + 1) * 2, y }));
  await browser.performActions([
    {
      type: 'pointer',
      id: 'mouse',
      parameters: { pointerType: 'mouse' },
      actions: [
        { type: 'pointerMove', duration: 0, origin: 'viewport', x: startX, y },
        { type: 'pointerDown', button: 0 },
        ...moves,
        { type: 'pointerUp', button: 0 },
      ],
    },
  ]);
  await browser.releaseActions();
  const dragged = await waitInPage(browser, 'the drag to be recorded', (index) => {
    const tab = window.rovozirovStore.getState().getActiveTab();
    return tab.historyIndex !== index && { historyIndex: tab.historyIndex, width: tab.annotations.find((a) => a.id === 'picture').width, seen: window.__widths.size };
  }, before.historyIndex);
  assert.equal(dragged.historyIndex, before.historyIndex + 1);
  assert.ok(dragged.width > before.width + 0.1, `the width grew (${dragged.width})`);
  assert.ok(dragged.seen >= 10, `the mark followed the drag (${dragged.seen} widths)`);
  await shot('ribbon-format-after-drag.png');

  await browser.keys(['Control', 'z']);
  await waitInPage(browser, 'the width back', (width) => window.rovozirovStore.getState().getActiveTab().annotations.find((a) => a.id === 'picture').width === width, before.width);
});

test('Repeat Mark on 30 pages is one undo step; the marks made before stay undoable', async () => {
  await store(() => {
    const state = window.rovozirovStore.getState();
    state.setSelectedAnnotationId(null);
    state.addAnnotation({ id: 'box', page: 1, kind: 'redact', x: 0.1, y: 0.1, width: 0.4, height: 0.05, color: '#000000' });
  });
  await openRibbonTab('erase');
  const since = await toastCount(browser);
  await clickId('erase-repeat-mark');
  assert.equal(await waitForToast(browser, 'Duplicated', since), 'Duplicated Redact box to 29 other page(s)! Press Apply Redactions or Ctrl+S.');
  const marksNow = () => store(() => window.rovozirovStore.getState().getActiveTab().annotations.map((a) => a.id));
  assert.equal((await marksNow()).length, 32);

  await (await browser.$('[data-testid="status-bar"]')).click();
  await browser.keys(['Control', 'z']);
  await waitInPage(browser, 'the copies gone', () => window.rovozirovStore.getState().getActiveTab().annotations.length === 3);
  assert.deepEqual(await marksNow(), ['picture', 'words', 'box']);
  await browser.keys(['Control', 'z']);
  await waitInPage(browser, 'the box gone', () => window.rovozirovStore.getState().getActiveTab().annotations.length === 2);
});
