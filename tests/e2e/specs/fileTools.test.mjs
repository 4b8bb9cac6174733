// The file tool dialogs in the real window: combine, split, watermark, header
// and footer, crop, properties, unlock and encrypt. The window's file dialogs
// are answered by the dialog script; the files written are read back with
// qpdf, pdfinfo and pdftotext.

import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { removeDir, startApp } from '../support/app.mjs';
import { activeModal as activeModalOf, activeTabFacts, addRectMark, checkedPageCount, recordedRequests, recordToasts, toastCount, waitForToast, waitInPage } from '../support/documents.mjs';
import { pdfText } from '../support/fixtures.mjs';
import { byTestId, click, openDocument, openModal, screenshot, setField } from '../support/page.mjs';
import { textPdf } from '../support/pdf.mjs';

let app;
let browser;
let work;
let temp;
let record;
const file = (name) => join(work, name);

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'rovozirov-e2e-file-tools-'));
  // Working copies land here, so a test can see that none is left behind.
  temp = file('tmp');
  mkdirSync(temp);
  writeFileSync(file('a.pdf'), textPdf(['A1', 'A2']));
  writeFileSync(file('b.pdf'), textPdf(['B1', 'B2', 'B3']));
  writeFileSync(file('three.pdf'), textPdf(['Page one', 'Page two', 'Page three']));
  execFileSync('pdftoppm', ['-png', '-r', '20', '-f', '1', '-l', '1', file('a.pdf'), file('picture')]);
  execFileSync('qpdf', ['--encrypt', 'secret', 'secret', '256', '--', file('three.pdf'), file('locked.pdf')]);
  execFileSync('qpdf', ['--encrypt', '', 'owner', '256', '--', file('three.pdf'), file('owner-only.pdf')]);
  record = file('requests.jsonl');
  app = await startApp({ env: { TMPDIR: temp } });
  browser = app.browser;
  await browser.setTimeout({ script: 120000 });
  await recordToasts(browser);
  await browser.execute(() => {
    window.__busy = [];
    window.rovozirovStore.subscribe((state, previous) => {
      if (state.busyMessage && state.busyMessage !== previous.busyMessage) window.__busy.push(state.busyMessage);
    });
  });
});

after(async () => {
  await app?.close();
  removeDir(work);
});

/** Answers the next file dialogs; every request is recorded. */
function answer({ open = null, save = null } = {}) {
  app.dialogScript({ open, save, record });
}

const activeTab = () => activeTabFacts(browser);
const activeModal = () => activeModalOf(browser);
const waitIdle = () => waitInPage(browser, 'the command to end', () => window.rovozirovStore.getState().busyMessage === null);
const rowCount = () => browser.execute(() => document.querySelectorAll('[data-testid="merge-row"]').length);
const fieldValue = (id) => browser.execute((id) => document.querySelector(`[data-testid="${id}"]`).value, id);
const words = (text) => text.replace(/\s+/g, ' ').trim();

async function waitForActivePath(path) {
  await waitInPage(browser, `the tab of ${path}`, (p) => window.rovozirovStore.getState().getActiveTab()?.filePath === p, path);
}

/** Opens a fresh copy of `source` in a tab, so each test starts from a clean saved file. */
async function openCopy(source, name) {
  copyFileSync(file(source), file(name));
  await openDocument(browser, file(name));
  return file(name);
}

const addMark = (page = 1) => addRectMark(browser, page);

/** After a tool that writes the file the tab then shows: that file, clean, without marks. */
async function assertTabShows(path) {
  await waitForActivePath(path);
  const tab = await activeTab();
  assert.equal(tab.isDirty, false);
  assert.equal(tab.marks, 0);
}

test('combine: two PDFs become one file of five pages with a bookmark for each, opened in a tab', async () => {
  await openModal(browser, 'merge');
  answer({ open: [file('a.pdf'), file('b.pdf')] });
  await click(browser, 'merge-add-files');
  await waitInPage(browser, 'two rows', () => document.querySelectorAll('[data-testid="merge-row"]').length === 2);
  assert.equal(await (await byTestId(browser, 'merge-start')).getText(), 'Combine 2 Files to PDF');
  await screenshot(browser, 'file-tools-merge');

  const since = await toastCount(browser);
  answer({ save: file('merged.pdf') });
  await click(browser, 'merge-start');
  assert.equal(await waitForToast(browser, 'Created', since), 'Created PDF (5 page(s)) from 2 file(s)!');
  await waitForActivePath(file('merged.pdf'));
  assert.equal(checkedPageCount(file('merged.pdf')), 5);
  assert.equal(words(pdfText(file('merged.pdf'))), 'A1 A2 B1 B2 B3');
  const outline = JSON.parse(execFileSync('qpdf', ['--json=2', '--json-key=outlines', file('merged.pdf')]).toString()).outlines;
  assert.deepEqual(
    outline.map((entry) => [entry.title, entry.destpageposfrom1]),
    [
      ['a', 1],
      ['b', 3],
    ],
  );
});

test('combine: one PDF is refused without a save dialog; open tabs are added once', async () => {
  await openModal(browser, 'merge');
  assert.equal(await rowCount(), 0);
  answer({ open: [file('a.pdf')] });
  await click(browser, 'merge-add-files');
  await waitInPage(browser, 'one row', () => document.querySelectorAll('[data-testid="merge-row"]').length === 1);
  const saves = recordedRequests(record).filter((r) => r.kind === 'save').length;
  const since = await toastCount(browser);
  await click(browser, 'merge-start');
  assert.equal(await waitForToast(browser, 'Select', since), 'Select at least 2 PDF files to merge, or add non-PDF files to convert.');
  assert.equal(recordedRequests(record).filter((r) => r.kind === 'save').length, saves);

  await browser.execute(() => window.rovozirovStore.getState().setActiveModal(null));
  await openDocument(browser, file('a.pdf'));
  await openModal(browser, 'merge');
  await click(browser, 'merge-add-tabs');
  await click(browser, 'merge-add-tabs');
  const names = await browser.execute(() =>
    [...document.querySelectorAll('[data-testid="merge-row"] .rz-ft-file-name')].map((e) => e.getAttribute('title')),
  );
  assert.deepEqual(names, [file('a.pdf'), file('merged.pdf')]);
  await click(browser, 'merge-clear');
});

test('combine: a PDF and a picture are converted into one file of 3 + 1 pages', async () => {
  answer({ open: [file('b.pdf'), file('picture-1.png')] });
  await click(browser, 'merge-add-files');
  await waitInPage(browser, 'two rows', () => document.querySelectorAll('[data-testid="merge-row"]').length === 2);
  const since = await toastCount(browser);
  answer({ save: file('combined.pdf') });
  await click(browser, 'merge-start');
  assert.equal(await waitForToast(browser, 'Created', since), 'Created PDF (4 page(s)) from 2 file(s)!');
  assert.equal(recordedRequests(record).filter((r) => r.kind === 'save').at(-1).request.options.defaultPath, file('combined.pdf'));
  assert.equal(checkedPageCount(file('combined.pdf')), 4);
  await waitForActivePath(file('combined.pdf'));
});

test('split: every page into a file, a range into one, and a document with marks from a working copy', async () => {
  const source = await openCopy('three.pdf', 'split.pdf');
  await openModal(browser, 'split');
  await click(browser, 'split-mode-every');
  assert.equal(await fieldValue('split-text'), '1');
  await screenshot(browser, 'file-tools-split');
  const every = file('every');
  mkdirSync(every);
  let since = await toastCount(browser);
  answer({ open: every });
  await click(browser, 'split-start');
  assert.equal(await waitForToast(browser, 'Created', since), 'Created 3 PDF file(s) in output folder!');
  assert.deepEqual(readdirSync(every).sort(), ['split_part1_p1-1.pdf', 'split_part2_p2-2.pdf', 'split_part3_p3-3.pdf']);
  for (const name of readdirSync(every)) assert.equal(checkedPageCount(join(every, name)), 1);
  // Nothing opened or reloaded.
  assert.equal((await activeTab()).filePath, source);

  await openModal(browser, 'split');
  await click(browser, 'split-mode-range');
  await setField(browser, 'split-text', '2-3');
  const range = file('range');
  mkdirSync(range);
  since = await toastCount(browser);
  answer({ open: range });
  await click(browser, 'split-start');
  assert.equal(await waitForToast(browser, 'Created', since), 'Created 1 PDF file(s) in output folder!');
  assert.deepEqual(readdirSync(range), ['split_extracted.pdf']);
  assert.equal(checkedPageCount(join(range, 'split_extracted.pdf')), 2);

  await addMark(2);
  const marked = file('marked');
  mkdirSync(marked);
  await openModal(browser, 'split');
  since = await toastCount(browser);
  answer({ open: marked });
  await click(browser, 'split-start');
  await waitForToast(browser, 'Created', since);
  // Split from a working copy, which is gone again, and named after the document.
  assert.deepEqual(readdirSync(marked), ['split_extracted.pdf']);
  assert.deepEqual(readdirSync(temp).filter((name) => name.endsWith('.pdf')), []);
  assert.equal((await activeTab()).marks, 1);
});

test('watermark: a range of pages is stamped and the tab shows the written file', async () => {
  await openCopy('three.pdf', 'stamp.pdf');
  await addMark(1);
  await openModal(browser, 'watermark');
  await setField(browser, 'watermark-range', '2-3');
  // pdftotext reads a slanted line letter by letter: level, the word stays whole.
  await setField(browser, 'watermark-angle', '0');
  await screenshot(browser, 'file-tools-watermark');
  const since = await toastCount(browser);
  answer({ save: file('stamp_watermarked.pdf') });
  await click(browser, 'watermark-start');
  assert.equal(await waitForToast(browser, 'Watermark', since), 'Watermark applied to 2 page(s)!');
  await assertTabShows(file('stamp_watermarked.pdf'));
  assert.equal(recordedRequests(record).at(-1).request.options.defaultPath, file('stamp_watermarked.pdf'));
  const pages = [1, 2, 3].map((page) => pdfText(file('stamp_watermarked.pdf'), page).includes('CONFIDENTIAL'));
  assert.deepEqual(pages, [false, true, true]);
  assert.deepEqual(readdirSync(temp).filter((name) => name.endsWith('.pdf')), []);
});

test('header and footer: with every field cleared each page still carries its page number', async () => {
  await openModal(browser, 'headerFooter');
  await screenshot(browser, 'file-tools-header-footer');
  for (const slot of ['headerLeft', 'headerCenter', 'headerRight', 'footerLeft', 'footerCenter', 'footerRight']) {
    await setField(browser, `hf-${slot}`, '');
  }
  const since = await toastCount(browser);
  answer({ save: file('stamp_hf.pdf') });
  await click(browser, 'hf-start');
  assert.equal(await waitForToast(browser, 'Header', since), 'Header & Footer applied!');
  await assertTabShows(file('stamp_hf.pdf'));
  for (const page of [1, 2, 3]) assert.match(pdfText(file('stamp_hf.pdf'), page), new RegExp(`Page ${page} of 3`));
});

function boxes(path) {
  const info = execFileSync('pdfinfo', ['-box', '-f', '1', '-l', '1', path]).toString();
  const box = (name) => new RegExp(`${name}:\\s+([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)`).exec(info).slice(1).map(Number);
  return { media: box('MediaBox'), crop: box('CropBox') };
}

test('crop: negative margins are refused with the dialog kept; 20 pt takes 40 pt off each direction', async () => {
  await openModal(browser, 'crop');
  await setField(browser, 'crop-left', '-5');
  let since = await toastCount(browser);
  answer({ save: file('stamp_cropped.pdf') });
  await click(browser, 'crop-start');
  assert.equal(await waitForToast(browser, 'Crop', since), 'Crop failed: Invalid operation: Crop margins cannot be negative');
  assert.equal(await activeModal(), 'crop');
  assert.equal(await fieldValue('crop-left'), '-5');
  assert.equal(await fieldValue('crop-top'), '20');

  await setField(browser, 'crop-left', '20');
  await screenshot(browser, 'file-tools-crop');
  since = await toastCount(browser);
  await click(browser, 'crop-start');
  assert.equal(await waitForToast(browser, 'Pages', since), 'Pages cropped successfully!');
  await assertTabShows(file('stamp_cropped.pdf'));
  const { media, crop } = boxes(file('stamp_cropped.pdf'));
  assert.equal(media[2] - media[0] - (crop[2] - crop[0]), 40);
  assert.equal(media[3] - media[1] - (crop[3] - crop[1]), 40);
});

test('properties: title and author are written into the document\'s own file', async () => {
  const path = await openCopy('three.pdf', 'props.pdf');
  await openModal(browser, 'metadata');
  await setField(browser, 'metadata-title', 'Harvest Report');
  await setField(browser, 'metadata-author', 'Dewi Lestari');
  await screenshot(browser, 'file-tools-metadata');
  const since = await toastCount(browser);
  answer({ save: path });
  await click(browser, 'metadata-start');
  assert.equal(await waitForToast(browser, 'Document', since), 'Document metadata saved!');
  await assertTabShows(path);
  const info = execFileSync('pdfinfo', [path]).toString();
  assert.match(info, /^Title:\s+Harvest Report$/m);
  assert.match(info, /^Author:\s+Dewi Lestari$/m);
});

test('unlock: a wrong password is kept in the field; the right one writes an unencrypted file', async () => {
  await openDocument(browser, file('locked.pdf'));
  await openModal(browser, 'decrypt');
  await setField(browser, 'unlock-password', 'wrong');
  let since = await toastCount(browser);
  answer({ save: file('locked_unlocked.pdf') });
  await click(browser, 'unlock-start');
  assert.match(await waitForToast(browser, 'Unlock', since), /^Unlock failed: .+/);
  assert.equal(await fieldValue('unlock-password'), 'wrong');
  assert.equal(existsSync(file('locked_unlocked.pdf')), false);

  await setField(browser, 'unlock-password', 'secret');
  await screenshot(browser, 'file-tools-unlock');
  since = await toastCount(browser);
  await click(browser, 'unlock-start');
  assert.equal(await waitForToast(browser, 'Unlocked', since), 'Unlocked PDF saved!');
  await assertTabShows(file('locked_unlocked.pdf'));
  assert.equal(spawnSync('qpdf', ['--is-encrypted', file('locked_unlocked.pdf')]).status, 2);
  assert.equal(checkedPageCount(file('locked_unlocked.pdf')), 3);
});

test('unlock: on a tab with unsaved marks it asks first, and Cancel keeps the marks', async () => {
  await openDocument(browser, file('owner-only.pdf'));
  await addMark(1);
  await openModal(browser, 'decrypt');
  const saves = recordedRequests(record).filter((r) => r.kind === 'save').length;
  await click(browser, 'unlock-start');
  const dialog = await byTestId(browser, 'confirm-dialog');
  await dialog.waitForDisplayed({ timeout: 20000 });
  const text = await browser.execute(() => document.querySelector('[data-testid="confirm-dialog"]').textContent);
  assert.ok(text.includes('Discard Unsaved Changes?'));
  assert.ok(text.includes('The unsaved changes and marks of "owner-only.pdf" will be lost.'));
  await screenshot(browser, 'file-tools-unlock-confirm');
  await click(browser, 'confirm-cancel');
  await dialog.waitForExist({ reverse: true, timeout: 20000 });
  const tab = await activeTab();
  assert.equal(tab.isDirty, true);
  assert.equal(tab.marks, 1);
  assert.equal(recordedRequests(record).filter((r) => r.kind === 'save').length, saves);
  assert.equal(await activeModal(), 'decrypt');
  await click(browser, 'unlock-cancel');
});

test('encrypt: a user password gives an AES-256 file that may be printed but not copied or changed', async () => {
  await openCopy('three.pdf', 'secret.pdf');
  await openModal(browser, 'encrypt');
  await setField(browser, 'encrypt-user', 'u1');
  await screenshot(browser, 'file-tools-encrypt');
  const since = await toastCount(browser);
  answer({ save: file('secret_protected.pdf') });
  await click(browser, 'encrypt-start');
  assert.equal(await waitForToast(browser, 'Password', since), 'Password-protected PDF saved successfully!');
  await waitIdle();
  assert.ok((await browser.execute(() => window.__busy)).includes('Encrypting PDF (AES-256)...'));
  // The protected copy is not opened; the tab stays on its document.
  assert.equal((await activeTab()).filePath, file('secret.pdf'));
  const shown = execFileSync('qpdf', ['--show-encryption', '--password=u1', file('secret_protected.pdf')]).toString();
  assert.match(shown, /^R = 6$/m);
  assert.match(shown, /^print high resolution: allowed$/m);
  assert.match(shown, /^extract for any purpose: not allowed$/m);
  assert.match(shown, /^modify anything: not allowed$/m);
});
