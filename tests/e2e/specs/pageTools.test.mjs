// The dialogs that work on the pages of the open document, in the real window:
// page images, compression, the page organizer and the extracted text. File
// dialogs are answered by the dialog script; the files written are read back
// with qpdf, pdfinfo, pdftotext, unzip and our own PNG reader, the clipboard
// through X11.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { removeDir, startApp } from '../support/app.mjs';
import { checkedPageCount, pixelAt, recordToasts, sizeText, toastCount, waitForToast, waitInPage } from '../support/documents.mjs';
import { pdfText, textPdf } from '../support/fixtures.mjs';
import { byTestId, click, openDocument, openModal, screenshot, setField } from '../support/page.mjs';
import { scannedPdf } from '../support/pdf.mjs';
import { decodePng } from '../support/png.mjs';
import { clipboardText } from '../support/x11.mjs';

let app;
let browser;
let work;
const file = (name) => join(work, name);
const line = (text) => [{ text, x: 72, y: 100, size: 24 }];

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'rovozirov-e2e-page-tools-'));
  writeFileSync(file('three.pdf'), textPdf([line('Page one'), line('Page two'), line('Page three')]));
  writeFileSync(file('four.pdf'), textPdf([line('P1'), line('P2'), line('P3'), line('P4')]));
  writeFileSync(file('card.pdf'), textPdf([line('Front'), line('Back')], { width: 300, height: 200 }));
  writeFileSync(file('scan.pdf'), scannedPdf(10, { text: true }));
  app = await startApp();
  browser = app.browser;
  await browser.setTimeout({ script: 120000 });
  await recordToasts(browser);
  // Every back-end call the page makes, by method name, so a test can tell which ran.
  await browser.execute(() => {
    window.__commands = [];
    const backend = window.rovozirovBackend;
    for (const [name, method] of Object.entries(backend)) {
      if (typeof method !== 'function') continue;
      backend[name] = (...args) => {
        window.__commands.push(name);
        return method.apply(backend, args);
      };
    }
  });
});

after(async () => {
  await app?.close();
  removeDir(work);
});

const answer = (answers) => app.dialogScript(answers);
const commandCount = () => browser.execute(() => window.__commands.length);
const commandsSince = (since) => browser.execute((n) => window.__commands.slice(n), since);
const activeTab = () =>
  browser.execute(() => {
    const tab = window.rovozirovStore.getState().getActiveTab();
    return tab && { filePath: tab.filePath, isDirty: tab.isDirty, pages: tab.numPages, marks: tab.annotations.map((a) => [a.id, a.page]) };
  });
const closeModal = () => browser.execute(() => window.rovozirovStore.getState().setActiveModal(null));

async function openCopy(source, name) {
  copyFileSync(file(source), file(name));
  await openDocument(browser, file(name));
  return file(name);
}

/** A filled block of `color` over the middle band of page `page`. */
function addBlock(id, page, color, x = 0.3) {
  return browser.execute(
    (id, page, color, x) =>
      window.rovozirovStore.getState().addAnnotation({ id, page, kind: 'highlight', x, y: 0.4, width: 0.2, height: 0.2, color, opacity: 1 }),
    id,
    page,
    color,
    x,
  );
}

const near = (pixel, rgb) => pixel.every((value, i) => Math.abs(value - rgb[i]) < 40);
const RED = [255, 0, 0];
const BLUE = [0, 0, 255];
const WHITE = [255, 255, 255];

test('page images: a folder of PNGs at three times the page size with the unsaved mark drawn in; JPEG gives .jpg files; a ZIP lists the same names', async () => {
  await openCopy('card.pdf', 'card-copy.pdf');
  await addBlock('red', 1, '#FF0000');
  await openModal(browser, 'batchExportImages');
  await setField(browser, 'images-scale', '3');
  await click(browser, 'images-zip');
  assert.equal(await (await byTestId(browser, 'images-start')).getText(), 'Choose Folder & Export (2 page(s))');
  await screenshot(browser, 'page-tools-images');

  const folder = file('images');
  mkdirSync(folder);
  let since = await toastCount(browser);
  answer({ open: folder });
  await click(browser, 'images-start');
  assert.equal(await waitForToast(browser, 'Exported', since), 'Exported all 2 page(s) as PNG!');
  assert.deepEqual(readdirSync(folder).sort(), ['card-copy_page_001.png', 'card-copy_page_002.png']);
  // The folder and the name are joined by "/", so nothing lands beside the folder.
  assert.deepEqual(readdirSync(work).filter((name) => name.includes('_page_')), []);
  const picture = decodePng(readFileSync(join(folder, 'card-copy_page_001.png')));
  assert.deepEqual([picture.width, picture.height], [900, 600]);
  assert.ok(near(picture.pixel(360, 300), RED), 'the mark is drawn into the picture');
  assert.ok(near(picture.pixel(800, 550), WHITE));
  const tab = await activeTab();
  assert.equal(tab.isDirty, true);
  assert.deepEqual(tab.marks, [['red', 1]]);

  await openModal(browser, 'batchExportImages');
  await setField(browser, 'images-format', 'jpeg');
  await setField(browser, 'images-scale', '1');
  const jpegs = file('jpegs');
  mkdirSync(jpegs);
  since = await toastCount(browser);
  answer({ open: `${jpegs}/` });
  await click(browser, 'images-start');
  assert.equal(await waitForToast(browser, 'Exported', since), 'Exported all 2 page(s) as JPG!');
  assert.deepEqual(readdirSync(jpegs).sort(), ['card-copy_page_001.jpg', 'card-copy_page_002.jpg']);
  assert.equal(readFileSync(join(jpegs, 'card-copy_page_001.jpg')).subarray(0, 2).toString('hex'), 'ffd8');

  await openModal(browser, 'batchExportImages');
  await setField(browser, 'images-format', 'png');
  await click(browser, 'images-zip');
  since = await toastCount(browser);
  answer({ save: file('pictures.zip') });
  await click(browser, 'images-start');
  assert.equal(await waitForToast(browser, 'Packaged', since), 'Packaged 2 page(s) (PNG) into 1 .ZIP archive!');
  const listing = execFileSync('unzip', ['-Z1', file('pictures.zip')]).toString().trim().split('\n');
  assert.deepEqual(listing.sort(), ['card-copy_page_001.png', 'card-copy_page_002.png']);
});

test('compress: lossless runs on the clean tab\'s own file; extreme rebuilds ten pages as 595 pt pictures without text, and opens in a tab', async () => {
  const own = await openCopy('three.pdf', 'small.pdf');
  await openModal(browser, 'compress');
  await click(browser, 'compress-lossless');
  let since = await toastCount(browser);
  let commands = await commandCount();
  answer({ save: file('small_compressed.pdf') });
  await click(browser, 'compress-start');
  assert.match(await waitForToast(browser, 'Lossless', since), /^Lossless compression complete! Saved -?\d+\.\d%$/);
  assert.deepEqual(await commandsSince(commands), ['compressPdf']);
  // The sizes are the back end's: the document's own file and the one written.
  assert.equal(
    await (await byTestId(browser, 'compress-sizes')).getText(),
    `Before: ${sizeText(statSync(own).size)} → After: ${sizeText(statSync(file('small_compressed.pdf')).size)}`,
  );
  assert.equal(checkedPageCount(file('small_compressed.pdf')), 3);
  await closeModal();

  const scan = await openCopy('scan.pdf', 'scan-copy.pdf');
  await openModal(browser, 'compress');
  await click(browser, 'compress-extreme');
  since = await toastCount(browser);
  commands = await commandCount();
  const output = file('scan_compressed.pdf');
  answer({ save: output });
  await click(browser, 'compress-start');
  const toast = await waitForToast(browser, 'Compressed!', since);
  assert.deepEqual(await commandsSince(commands), ['jpegPagesToPdf']);
  const [before, after] = [statSync(scan).size, statSync(output).size];
  assert.ok(after < before, `${after} bytes written from ${before}`);
  assert.match(toast, new RegExp(`^Compressed! ${sizeText(before)} → ${sizeText(after)} \\(Saved \\d+\\.\\d%\\)$`));
  assert.equal(await (await byTestId(browser, 'compress-sizes')).getText(), `Before: ${sizeText(before)} → After: ${sizeText(after)}`);
  await screenshot(browser, 'page-tools-compress');
  assert.equal(checkedPageCount(output), 10);
  const sizes = execFileSync('pdfinfo', ['-f', '1', '-l', '10', output]).toString().match(/^Page +\d+ size: +[\d.]+/gm);
  assert.deepEqual(
    sizes.map((row) => Number(row.split(/\s+/).at(-1))),
    Array(10).fill(595),
  );
  assert.equal(pdfText(output).trim(), '');
  assert.match(pdfText(scan, 10), /Page 10/);

  await click(browser, 'compress-open');
  await waitInPage(browser, 'the compressed file in a tab', (p) => window.rovozirovStore.getState().getActiveTab()?.filePath === p, output);
  assert.equal(await browser.execute(() => window.rovozirovStore.getState().activeModal), null);
});

const captions = () =>
  browser.execute(() =>
    [...document.querySelectorAll('[data-testid^="organizer-caption-"]')].map((e) => Number(/orig p\.(\d+)/.exec(e.textContent)[1])),
  );

async function centreOf(id) {
  return browser.execute((id) => {
    const box = document.querySelector(`[data-testid="${id}"]`).getBoundingClientRect();
    return { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2) };
  }, id);
}

test('organizer: a card dragged with the pointer onto the third lands after it; rotation reloads the tab; extraction opens a tab', async () => {
  await openCopy('four.pdf', 'four-copy.pdf');
  await openModal(browser, 'pageOrganizer');
  await waitInPage(browser, 'four cards', () => document.querySelectorAll('[data-testid^="organizer-card-"]').length === 4);
  const from = await centreOf('organizer-card-0');
  const to = await centreOf('organizer-card-2');
  await browser
    .action('pointer', { parameters: { pointerType: 'mouse' } })
    .move({ x: from.x, y: from.y, origin: 'viewport' })
    .down({ button: 0 })
    .move({ x: from.x + 20, y: from.y + 10, origin: 'viewport', duration: 50 })
    .move({ x: to.x, y: to.y, origin: 'viewport', duration: 100 })
    .up({ button: 0 })
    .perform();
  await waitInPage(browser, 'the card moved', () => document.querySelector('[data-testid="organizer-caption-0"]').textContent.includes('p.2'));
  assert.deepEqual(await captions(), [2, 3, 1, 4]);
  await waitInPage(browser, 'the cards\' pictures', () => document.querySelectorAll('[data-testid="organizer-grid"] img').length === 4);
  await screenshot(browser, 'page-tools-organizer');

  // A card moved in the grid is still turned by its source page number.
  await click(browser, 'organizer-check-0');
  await click(browser, 'organizer-check-3');
  let since = await toastCount(browser);
  answer({ save: file('four_rotated.pdf') });
  await click(browser, 'organizer-rotate');
  assert.equal(await waitForToast(browser, 'Rotated', since), 'Rotated 2 page(s) by 90°!');
  await waitInPage(browser, 'the rotated file in the tab', (p) => window.rovozirovStore.getState().getActiveTab()?.filePath === p, file('four_rotated.pdf'));
  const rotations = execFileSync('pdfinfo', ['-f', '1', '-l', '4', file('four_rotated.pdf')])
    .toString()
    .match(/^Page +\d+ rot: +\d+/gm)
    .map((row) => Number(row.split(/\s+/).at(-1)));
  assert.deepEqual(rotations, [0, 90, 0, 90]);

  await openModal(browser, 'pageOrganizer');
  await click(browser, 'organizer-check-3');
  await click(browser, 'organizer-check-1');
  since = await toastCount(browser);
  answer({ save: file('four_extracted.pdf') });
  await click(browser, 'organizer-extract');
  assert.equal(await waitForToast(browser, 'Extracted', since), 'Extracted 2 page(s)!');
  await waitInPage(browser, 'the extracted file in a tab', (p) => window.rovozirovStore.getState().getActiveTab()?.filePath === p, file('four_extracted.pdf'));
  // Card order, not the order of selection.
  assert.deepEqual([1, 2].map((page) => pdfText(file('four_extracted.pdf'), page).trim()), ['P2', 'P4']);
});

test('organizer: duplicated and removed cards, applied and saved, carry the marks of their source pages', async () => {
  const duplicated = await openCopy('three.pdf', 'dup.pdf');
  await addBlock('red', 2, '#FF0000');
  await addBlock('blue', 3, '#0000FF');
  await openModal(browser, 'pageOrganizer');
  await click(browser, 'organizer-check-1');
  await click(browser, 'organizer-check-2');
  await click(browser, 'organizer-duplicate');
  assert.deepEqual(await captions(), [1, 2, 2, 3, 3]);
  let since = await toastCount(browser);
  await click(browser, 'organizer-apply');
  assert.equal(await waitForToast(browser, 'Applied', since), 'Applied order for 5 page(s) (press Ctrl+S to save)');
  let tab = await activeTab();
  assert.equal(tab.pages, 5);
  assert.deepEqual(tab.marks, [['red', 2], ['blue', 4]]);
  since = await toastCount(browser);
  await browser.keys(['Control', 's']);
  assert.equal(await waitForToast(browser, 'Changes', since), 'Changes saved successfully!');
  assert.equal(checkedPageCount(duplicated), 5);
  assert.deepEqual([1, 2, 3, 4, 5].map((page) => pdfText(duplicated, page).trim()), ['Page one', 'Page two', 'Page two', 'Page three', 'Page three']);
  const centre = (page) => pixelAt(duplicated, page, 0.4, 0.5);
  assert.ok(near(centre(2), RED));
  assert.ok(near(centre(3), WHITE));
  assert.ok(near(centre(4), BLUE));
  assert.ok(near(centre(5), WHITE));

  const removed = await openCopy('three.pdf', 'removed.pdf');
  await addBlock('red', 2, '#FF0000');
  await addBlock('blue', 3, '#0000FF');
  await openModal(browser, 'pageOrganizer');
  await click(browser, 'organizer-select-all');
  since = await toastCount(browser);
  await click(browser, 'organizer-remove');
  assert.equal(await waitForToast(browser, 'Cannot', since), 'Cannot delete all pages!');
  assert.deepEqual(await captions(), [1, 2, 3]);
  await click(browser, 'organizer-clear');
  await click(browser, 'organizer-check-1');
  await click(browser, 'organizer-remove');
  assert.deepEqual(await captions(), [1, 3]);
  await click(browser, 'organizer-apply');
  await waitInPage(browser, 'two pages', () => window.rovozirovStore.getState().getActiveTab().numPages === 2);
  assert.deepEqual((await activeTab()).marks, [['blue', 2]]);
  since = await toastCount(browser);
  await browser.keys(['Control', 's']);
  await waitForToast(browser, 'Changes', since);
  assert.deepEqual([1, 2].map((page) => pdfText(removed, page).trim()), ['Page one', 'Page three']);
  assert.ok(near(pixelAt(removed, 1, 0.4, 0.5), WHITE));
  assert.ok(near(pixelAt(removed, 2, 0.4, 0.5), BLUE));
});

test('extracted text: one header per page, and "Copy All" puts the text on the X clipboard', async () => {
  await openDocument(browser, file('three.pdf'));
  await openModal(browser, 'extractText');
  await waitInPage(browser, 'the text', () => document.querySelector('[data-testid="extract-text"]')?.value.includes('--- Page 3 ---'));
  const expected = '--- Page 1 ---\nPage one\n\n--- Page 2 ---\nPage two\n\n--- Page 3 ---\nPage three';
  assert.equal(await browser.execute(() => document.querySelector('[data-testid="extract-text"]').value), expected);
  await screenshot(browser, 'page-tools-extracted-text');
  const since = await toastCount(browser);
  await click(browser, 'extract-copy');
  assert.equal(await waitForToast(browser, 'Cop', since), 'Copied extracted text to clipboard!');
  assert.equal(await clipboardText(app.display), expected);
  await click(browser, 'extract-close');
});
