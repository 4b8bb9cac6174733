// Marks made, typed, moved, undone and saved in the real window as a user
// does, then the written file read back by qpdf and poppler: every mark on
// its page, where it was drawn, once, with its text readable.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { outDir, removeDir } from '../support/app.mjs';
import {
  activateTab,
  checkedPageCount,
  clickId as clickTestId,
  screenshot,
  startDocumentWindow,
  toastCount,
  waitForToast,
  waitIdle as waitUntilIdle,
  waitInPage,
} from '../support/documents.mjs';
import { pdfFile, textLine } from '../support/pdf.mjs';

let app;
let browser;
let work;
const file = (name) => join(work, name);

/**
 * Pages of one line of Helvetica each; a page may carry its own MediaBox,
 * CropBox and /Rotate. The line stands 72 points right of and 400 above the
 * shown box's lower-left corner.
 */
function boxedPdf(pages) {
  const objects = [null, ['<< /Type /Catalog /Pages 2 0 R >>'], null, ['<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>']];
  const ids = pages.map((_, i) => 4 + 2 * i);
  objects[2] = [`<< /Type /Pages /Kids [${ids.map((id) => `${id} 0 R`).join(' ')}] /Count ${pages.length} >>`];
  pages.forEach(({ text, media = [0, 0, 612, 792], crop, rotate }, i) => {
    const [x0, y0] = crop ?? media;
    const content = textLine(text, x0 + 72, y0 + 400, 20);
    const extra = `${crop ? `/CropBox [${crop.join(' ')}] ` : ''}${rotate ? `/Rotate ${rotate} ` : ''}`;
    objects[ids[i]] = [`<< /Type /Page /Parent 2 0 R /MediaBox [${media.join(' ')}] ${extra}/Resources << /Font << /F1 3 0 R >> >> /Contents ${ids[i] + 1} 0 R >>`];
    objects[ids[i] + 1] = [`<< /Length ${content.length} >>\nstream\n${content}\nendstream`];
  });
  return pdfFile(objects);
}

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'rovozirov-e2e-marks-'));
  writeFileSync(file('notes.pdf'), boxedPdf([{ text: 'Notes one' }, { text: 'Notes two' }]));
  app = await startDocumentWindow();
  browser = app.browser;
});

after(async () => {
  await app?.close();
  removeDir(work);
});

const clickId = (id) => clickTestId(browser, id);
const shot = (name) => screenshot(browser, join(outDir, name));
const store = (method, ...args) => browser.execute((m, a) => window.rovozirovStore.getState()[m](...a), method, args);
const waitIdle = () => waitUntilIdle(browser);
const active = () =>
  browser.execute(() => {
    const tab = window.rovozirovStore.getState().getActiveTab();
    return tab && { id: tab.id, name: tab.fileName, dirty: tab.isDirty, currentPage: tab.currentPage, marks: tab.annotations };
  });

async function open(name) {
  app.dialogScript({ open: [file(name)] });
  await clickId('title-open');
  await waitInPage(browser, `${name} open`, (n) => window.rovozirovStore.getState().getActiveTab()?.fileName === n, name);
  await waitIdle();
  await pageRect();
}

async function closeActive() {
  const { id } = await active();
  await store('closeTab', id);
}

/** The active page's overlay on screen, once it has a size. */
function pageRect() {
  return waitInPage(browser, 'the page', () => {
    const el = document.querySelector('[data-testid="annotation-overlay"]');
    if (!el) return null;
    const r = el.getBoundingClientRect();
    return r.width > 0 ? { left: r.left, top: r.top, width: r.width, height: r.height } : null;
  });
}

async function pagePoint(fx, fy) {
  const rect = await pageRect();
  return { x: Math.round(rect.left + fx * rect.width), y: Math.round(rect.top + fy * rect.height) };
}

async function gesture(points) {
  const [first, ...rest] = points;
  let action = browser.action('pointer', { parameters: { pointerType: 'mouse' } }).move({ x: first.x, y: first.y, origin: 'viewport' }).down();
  for (const p of rest) action = action.move({ x: p.x, y: p.y, origin: 'viewport', duration: 10 });
  await action.up().perform();
}

const pressPage = async (fx, fy) => gesture([await pagePoint(fx, fy)]);

/** Types `text` into the focused field as an input event would bring it (any script, no key repeats lost). */
async function typeIntoFocused(text) {
  await waitInPage(browser, 'a focused text field', () => document.activeElement instanceof HTMLTextAreaElement || document.activeElement instanceof HTMLInputElement);
  await browser.execute((text) => {
    const field = document.activeElement;
    const proto = field instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
    Object.getOwnPropertyDescriptor(proto, 'value').set.call(field, field.value + text);
    field.dispatchEvent(new Event('input', { bubbles: true }));
  }, text);
}

async function save() {
  const since = await toastCount(browser);
  await browser.keys(['Control', 's']);
  const toast = await waitForToast(browser, '', since);
  await waitIdle();
  return toast;
}

/** The page's text as poppler reads it. */
const pageText = (path, page) => execFileSync('pdftotext', ['-f', String(page), '-l', String(page), path, '-'], { encoding: 'utf8' });

test('a note and a free text still being typed when Ctrl+S is pressed are in the saved file, once', async () => {
  await open('notes.pdf');
  // A clean tab: the typing is the only change.
  await store('setActiveTool', 'note');
  await pressPage(0.5, 0.2);
  await typeIntoFocused('Remember this');
  assert.equal(await save(), 'Changes saved successfully!');
  assert.match(pageText(file('notes.pdf'), 1), /Remember this/);
  assert.equal((await active()).dirty, false, 'nothing left unsaved after the save');
  // A note committed on page 2, then free text still being typed in place there.
  await store('setCurrentPage', 2);
  await pageRect();
  await pressPage(0.5, 0.6);
  await typeIntoFocused('Second thought');
  await browser.keys(['Control', 'Enter']);
  await store('setActiveTool', 'text');
  await pressPage(0.1, 0.1);
  await typeIntoFocused('Typed in place');
  await shot('marks-typing-before-save.png');
  assert.equal(await save(), 'Changes saved successfully!');
  checkedPageCount(file('notes.pdf'));
  const [one, two] = [pageText(file('notes.pdf'), 1), pageText(file('notes.pdf'), 2)];
  assert.equal(one.match(/Remember this/g)?.length, 1, one);
  assert.match(two, /Typed in place/);
  assert.match(two, /Second thought/);
  const after = await active();
  assert.deepEqual([after.dirty, after.marks.length], [false, 0]);
  await store('setActiveTool', 'select');
  await closeActive();
});
