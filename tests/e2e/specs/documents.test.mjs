// Documents in tabs, as the user works with them: opening (the tab strip's
// button and Ctrl+O), side by side, saving, Save As, closing with unsaved
// work, the status bar, and the keys held back while a save runs. The
// window's file dialogs are answered by the dialog script, which also
// records what each dialog was asked.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { outDir, removeDir, startApp } from '../support/app.mjs';
import {
  checkedPageCount,
  chip,
  chipNames,
  clickId,
  dialogText,
  pixelAt,
  recordedRequests,
  recordToasts,
  screenshot,
  sizeText,
  toastCount,
  toastsSince,
  waitForToast,
  waitInPage,
  activateTab,
  waitIdle as waitUntilIdle,
} from '../support/documents.mjs';
import { largePdf, textPdf } from '../support/pdf.mjs';

let app;
let browser;
let work;
let record;
const file = (name) => join(work, name);

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'rovozirov-e2e-documents-'));
  writeFileSync(file('three.pdf'), textPdf(['Page one of three', 'Page two of three', 'Page three of three']));
  writeFileSync(file('one.pdf'), textPdf(['A single page']));
  writeFileSync(file('ten.pdf'), textPdf(Array.from({ length: 10 }, (_, i) => `Page ${i + 1} of ten`)));
  record = file('requests.jsonl');
  app = await startApp();
  browser = app.browser;
  await browser.setTimeout({ script: 120000 });
  await (await browser.$('[data-testid="tab-strip"]')).waitForDisplayed({ timeout: 30000 });
  await recordToasts(browser);
});

after(async () => {
  await app?.close();
  removeDir(work);
});

/** Answers the next dialogs; every request is recorded. */
function answer({ open = null, save = null } = {}) {
  app.dialogScript({ open, save, record });
}

const requests = (kind) => recordedRequests(record).filter((entry) => entry.kind === kind);
const activeName = () => browser.execute(() => window.rovozirovStore.getState().getActiveTab()?.fileName ?? null);
const shot = (name) => screenshot(browser, join(outDir, name));
const statusText = (testId) =>
  browser.execute((id) => {
    const element = document.querySelector(`[data-testid="${id}"]`);
    return element ? (element.tagName === 'INPUT' ? element.value : element.textContent) : null;
  }, testId);

async function waitForChip(name) {
  await (await chip(browser, name)).waitForExist({ timeout: 60000, timeoutMsg: `no chip "${name}"` });
}

const waitIdle = () => waitUntilIdle(browser);

const clickTestId = (id) => clickId(browser, id);

/** Adds a mark to the active document the way the viewer will. */
function addMark(id, extra = {}) {
  return browser.execute(
    (id, extra) =>
      window.rovozirovStore.getState().addAnnotation({
        id,
        page: 1,
        kind: 'highlight',
        x: 0.2,
        y: 0.3,
        width: 0.4,
        height: 0.1,
        color: '#FF0000',
        opacity: 1,
        ...extra,
      }),
    id,
    extra,
  );
}

const dirtyDot = async (name) => (await chip(browser, name)).$('[title="Unsaved annotations"]').isExisting();

const activate = (name) => activateTab(browser, name);

test('the empty window shows the open button and no document', async () => {
  assert.equal(await statusText('status-bar').then((t) => t.includes('No document open')), true);
  assert.deepEqual(await chipNames(browser), []);
  await shot('documents-empty-window.png');
});

test('"Open PDF in new tab" opens the chosen file with its page count and size', async () => {
  answer({ open: [file('three.pdf')] });
  await (await browser.$('button[title="Open PDF in new tab"]')).click();
  await waitForChip('three.pdf');
  assert.deepEqual(await chipNames(browser), ['three.pdf']);
  await waitInPage(browser, 'the page box', () => document.querySelector('[data-testid="status-page-box"]')?.value === '1');
  assert.equal(await statusText('status-page-count'), 'OF 3');
  assert.equal(await statusText('status-file-size'), sizeText(statSync(file('three.pdf')).size));
  assert.deepEqual(requests('open')[0].request.options.filters, [{ name: 'PDF Documents', extensions: ['pdf'] }]);
});

test('Ctrl+O opens several files in order; one that cannot be read gives one toast', async () => {
  const since = await toastCount(browser);
  answer({ open: [file('one.pdf'), file('missing.pdf'), file('ten.pdf')] });
  await browser.keys(['Control', 'o']);
  await waitForChip('ten.pdf');
  await waitIdle();
  assert.deepEqual(await chipNames(browser), ['three.pdf', 'one.pdf', 'ten.pdf']);
  const toasts = await toastsSince(browser, since);
  assert.equal(toasts.length, 1);
  assert.match(toasts[0], /^Failed to open PDF: .*\(os error 2\)$/);
  await shot('documents-three-tabs.png');

  // The same path again only brings its tab forward.
  answer({ open: [file('three.pdf')] });
  await browser.keys(['Control', 'o']);
  await waitInPage(browser, 'three.pdf active', () => window.rovozirovStore.getState().getActiveTab()?.fileName === 'three.pdf');
  assert.deepEqual(await chipNames(browser), ['three.pdf', 'one.pdf', 'ten.pdf']);
});

test('Side by Side puts another document on the right; clicking its chip swaps the two', async () => {
  await activate('one.pdf');
  const split = await browser.$('[data-testid="tab-split"]');
  assert.equal(await split.getText(), 'Side by Side');
  await split.click();
  await waitInPage(browser, 'the Right badge', () => document.querySelector('[data-tab-name="three.pdf"]').textContent.includes('Right'));
  await shot('documents-side-by-side.png');
  await (await chip(browser, 'three.pdf')).click();
  await waitInPage(browser, 'the swap', () => document.querySelector('[data-tab-name="one.pdf"]').textContent.includes('Right'));
  assert.equal(await activeName(), 'three.pdf');
  assert.equal((await (await chip(browser, 'three.pdf')).getText()).includes('Right'), false);
  await split.click();
  await waitInPage(browser, 'the split to end', () => window.rovozirovStore.getState().splitTabId === null);
});

test('Ctrl+S on a document without changes writes nothing', async () => {
  const before = readFileSync(file('three.pdf'));
  const modified = statSync(file('three.pdf')).mtimeMs;
  const since = await toastCount(browser);
  await browser.keys(['Control', 's']);
  assert.equal(await waitForToast(browser, 'No new changes', since), 'No new changes to save.');
  assert.deepEqual(readFileSync(file('three.pdf')), before);
  assert.equal(statSync(file('three.pdf')).mtimeMs, modified);
});

test('Ctrl+Shift+S proposes the _copy name and the tab becomes the copy', async () => {
  const since = await toastCount(browser);
  answer({ save: file('three_copy.pdf') });
  await browser.keys(['Control', 'Shift', 's']);
  await waitForChip('three_copy.pdf');
  assert.equal(await waitForToast(browser, 'Saved', since), 'Saved to new file!');
  await shot('documents-toast.png');
  await waitIdle();
  assert.equal(requests('save').at(-1).request.options.defaultPath, file('three_copy.pdf'));
  assert.equal(checkedPageCount(file('three_copy.pdf')), 3);
  assert.deepEqual(await chipNames(browser), ['three_copy.pdf', 'one.pdf', 'ten.pdf']);
});

test('a mark makes the document unsaved; Ctrl+S burns it into the file', async () => {
  await addMark('red-box');
  await waitInPage(browser, 'the unsaved dot', () => !!document.querySelector('[data-tab-name="three_copy.pdf"] [title="Unsaved annotations"]'));
  assert.equal(await statusText('status-unsaved'), '• Unsaved');
  const since = await toastCount(browser);
  await browser.keys(['Control', 's']);
  assert.equal(await waitForToast(browser, 'Changes', since), 'Changes saved successfully!');
  assert.equal(await dirtyDot('three_copy.pdf'), false);
  assert.equal(checkedPageCount(file('three_copy.pdf')), 3);
  // Inside the mark: red; outside it: the white page.
  assert.deepEqual(pixelAt(file('three_copy.pdf'), 1, 0.4, 0.35), [255, 0, 0]);
  assert.deepEqual(pixelAt(file('three_copy.pdf'), 1, 0.9, 0.9), [255, 255, 255]);
});

test('closing an unsaved document asks; Cancel keeps it, "Don\'t Save" closes it and leaves the file', async () => {
  const saved = readFileSync(file('three_copy.pdf'));
  await addMark('another', { y: 0.6, color: '#0000FF' });
  const close = async () => (await chip(browser, 'three_copy.pdf')).$('[data-testid="tab-close"]').click();
  await close();
  const dialog = await browser.$('[data-testid="confirm-dialog"]');
  await dialog.waitForDisplayed({ timeout: 30000 });
  const text = await dialogText(browser);
  assert.match(text, /^Save Changes Before Closing\?/);
  assert.match(text, /Document "three_copy\.pdf" has unsaved changes\./);
  await shot('documents-close-question.png');
  await clickTestId('confirm-cancel');
  await dialog.waitForExist({ reverse: true, timeout: 30000 });
  assert.ok((await chipNames(browser)).includes('three_copy.pdf'));

  await close();
  await (await browser.$('[data-testid="confirm-secondary"]')).click();
  await (await chip(browser, 'three_copy.pdf')).waitForExist({ reverse: true, timeout: 30000 });
  assert.deepEqual(readFileSync(file('three_copy.pdf')), saved);
});

test('a document whose folder cannot be written is saved under a new name', async (t) => {
  const locked = join(work, 'locked');
  mkdirSync(locked);
  writeFileSync(join(locked, 'report.pdf'), textPdf(['Quarterly report']));
  try {
    execFileSync('chattr', ['+i', locked], { stdio: 'pipe' });
  } catch {
    return t.skip('chattr +i is not available here (needs root on ext2/3/4)');
  }
  try {
    answer({ open: [join(locked, 'report.pdf')] });
    await browser.keys(['Control', 'o']);
    await waitForChip('report.pdf');
    await addMark('on-report');

    // Save from the close question, then cancel the save dialog: the tab stays.
    answer({ save: null });
    await (await chip(browser, 'report.pdf')).$('[data-testid="tab-close"]').click();
    await clickTestId('confirm-ok');
    await browser.waitUntil(async () => requests('save').at(-1)?.request.options.defaultPath === join(locked, 'report_edited.pdf'), {
      timeout: 60000,
      timeoutMsg: 'no save dialog proposing report_edited.pdf',
    });
    await waitIdle();
    assert.ok((await chipNames(browser)).includes('report.pdf'));
    assert.equal(await dirtyDot('report.pdf'), true);

    // Ctrl+S: the same question, answered this time.
    const since = await toastCount(browser);
    answer({ save: file('report_edited.pdf') });
    await browser.keys(['Control', 's']);
    await waitForChip('report_edited.pdf');
    const toasts = await toastsSince(browser, since);
    assert.deepEqual(toasts.slice(0, 1), ['File cannot be written here \u2014 please choose a Save As location.']);
    assert.equal(await waitForToast(browser, 'Saved', since), 'Saved to new file!');
    assert.equal(checkedPageCount(file('report_edited.pdf')), 1);
    assert.equal(await dirtyDot('report_edited.pdf'), false);
  } finally {
    execFileSync('chattr', ['-i', locked]);
  }
});

test('after 26 marks, 25 undos cannot reach the opened state: the document stays unsaved', async () => {
  await activate('one.pdf');
  await browser.execute(() => {
    const store = window.rovozirovStore.getState();
    for (let i = 0; i < 26; i++) {
      store.addAnnotation({ id: `m${i}`, page: 1, kind: 'rect', x: 0.1, y: 0.1, width: 0.1, height: 0.1, color: '#000000' });
    }
  });
  for (let i = 0; i < 25; i++) await browser.keys(['Control', 'z']);
  await waitInPage(browser, 'the first entry', () => window.rovozirovStore.getState().getActiveTab().historyIndex === 0);
  assert.equal(await browser.execute(() => window.rovozirovStore.getState().getActiveTab().annotations.length), 2);
  assert.equal(await dirtyDot('one.pdf'), true);
  await (await chip(browser, 'one.pdf')).$('[data-testid="tab-close"]').click();
  const dialog = await browser.$('[data-testid="confirm-dialog"]');
  await dialog.waitForDisplayed({ timeout: 30000 });
  assert.match(await dialogText(browser), /Document "one\.pdf" has unsaved changes/);
  await clickTestId('confirm-secondary');
  await (await chip(browser, 'one.pdf')).waitForExist({ reverse: true, timeout: 30000 });
});

test('the status bar: visited pages, page box and zoom', async () => {
  // Switching documents starts the walk again at page 1.
  await activate('ten.pdf');
  const box = await browser.$('[data-testid="status-page-box"]');
  // Typed as a user would: select the box's text, replace it, Enter.
  const goTo = async (text) => {
    await box.click();
    await browser.keys(['Control', 'a']);
    await browser.keys(['Backspace']);
    await box.addValue(text);
    await browser.keys(['Enter']);
  };
  const waitPage = (n) =>
    waitInPage(browser, `page ${n}`, (n) => window.rovozirovStore.getState().getActiveTab().currentPage === n, n);

  await goTo('4');
  await waitPage(4);
  await goTo('9');
  await waitPage(9);
  const previous = await browser.$('button[title="Previous View"]');
  const next = await browser.$('button[title="Next View"]');
  await previous.click();
  await waitPage(4);
  await previous.click();
  await waitPage(1);
  // The buttons follow the store a render later: wait for them.
  const disabled = (title) =>
    waitInPage(browser, `${title} disabled`, (title) => document.querySelector(`button[title="${title}"]`).disabled, title);
  await disabled('Previous View');
  await next.click();
  await waitPage(4);
  await goTo('6');
  await waitPage(6);
  await disabled('Next View');

  await goTo('3x');
  await waitPage(3);
  await waitInPage(browser, 'the box to show 3', () => document.querySelector('[data-testid="status-page-box"]').value === '3');
  await goTo('11');
  await waitInPage(browser, 'the box to show 3 again', () => document.querySelector('[data-testid="status-page-box"]').value === '3');

  const zoomIn = await browser.$('button[title="Zoom In"]');
  const zoomText = () => statusText('status-zoom');
  for (let i = 0; i < 20 && (await zoomText()) !== '300%'; i++) await zoomIn.click();
  assert.equal(await zoomText(), '300%');
  await zoomIn.click();
  assert.equal(await zoomText(), '300%');
});

test('while a save runs, Ctrl+Shift+S opens no second save dialog', async () => {
  writeFileSync(file('big.pdf'), largePdf(30 * 1024 * 1024));
  answer({ open: [file('big.pdf')] });
  await browser.keys(['Control', 'o']);
  await waitForChip('big.pdf');
  await waitIdle();
  await browser.execute(() => {
    window.__keysWhileBusy = [];
    window.addEventListener(
      'keydown',
      (event) => window.__keysWhileBusy.push([event.key, window.rovozirovStore.getState().busyMessage]),
      true,
    );
    // Documents cross the bridge as bytes, so the save is over in a blink: the
    // second Ctrl+Shift+S goes in the moment the save starts.
    const stop = window.rovozirovStore.subscribe((state) => {
      if (state.busyMessage !== 'Saving PDF copy (Save As)...') return;
      stop();
      window.dispatchEvent(
        new KeyboardEvent('keydown', { key: 'S', ctrlKey: true, shiftKey: true, bubbles: true, cancelable: true }),
      );
    });
  });
  const saves = requests('save').length;
  answer({ save: file('big_copy.pdf') });
  await browser.keys(['Control', 'Shift', 's']);
  await waitForChip('big_copy.pdf');
  await waitIdle();
  const keys = await browser.execute(() => window.__keysWhileBusy.filter(([key]) => key.toLowerCase() === 's'));
  assert.equal(keys.length, 2);
  assert.equal(keys[1][1], 'Saving PDF copy (Save As)...', 'the second key came while the save ran');
  assert.equal(requests('save').length, saves + 1);
  assert.equal(checkedPageCount(file('big_copy.pdf')), 1);
});
