// Sequences of edits on documents big enough to travel by token and come
// back as appended updates (1 MiB and more), in the real window: two tabs of
// the same size edited in turn, turns and marks undone and redone, Save As
// between turns, saves that fail and those after them, file tools on a
// turned document, a redaction and a retyping on a turned page, the view
// modes and the side-by-side pane, a long fixed walk of edits over two tabs,
// and Save All on closing the window. What the window shows is compared with
// poppler's picture of the tab's bytes, and every file written is read back
// by qpdf and poppler.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdtempSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { deflateSync } from 'node:zlib';
import { after, before, test } from 'node:test';
import { outDir, removeDir, setFileSizeLimit, windowPidOf } from '../support/app.mjs';
import {
  activateTab,
  checkedPageCount,
  clickId as clickTestId,
  closeWindowSavingAll,
  pageTexts,
  readBack,
  rotatePageRight,
  rotationsOf,
  screenshot,
  startDocumentWindow,
  toastCount,
  waitForToast,
  waitIdle as waitUntilIdle,
  waitInPage,
} from '../support/documents.mjs';
import { pdfFile, textLine } from '../support/pdf.mjs';
import { waitForDrawingAtRest } from '../support/pageViews.mjs';
import { decodePng } from '../support/png.mjs';
import { setField } from '../support/page.mjs';
import { pageRaster } from '../support/viewerPdfs.mjs';

let app;
let browser;
let work;
const file = (name) => join(work, name);

/**
 * A document of Letter pages over 1 MiB: each page has a black band whose
 * place tells the page, its line of text, and a light picture of noise in
 * its lower right corner (stored uncompressed, so the size stays). Documents
 * made with the same number of pages and texts of the same lengths have the
 * same size, byte for byte different.
 */
function bigPdf(texts, shift = 0) {
  const side = 640;
  const count = texts.length;
  const kids = texts.map((_, i) => `${4 + 3 * i} 0 R`).join(' ');
  const objects = [
    null,
    ['<< /Type /Catalog /Pages 2 0 R >>'],
    [`<< /Type /Pages /Kids [${kids}] /Count ${count} >>`],
    ['<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>'],
  ];
  texts.forEach((text, i) => {
    const page = 4 + 3 * i;
    const top = 0.05 + 0.12 * i + shift;
    const band = `0 0 0 rg 0 ${(792 * (1 - top - 0.05)).toFixed(2)} 612 ${(792 * 0.05).toFixed(2)} re f`;
    const content = `${band}\nq 180 0 0 180 400 40 cm /Im0 Do Q\n${textLine(text, 72, 300, 24)}`;
    const noise = Buffer.alloc(side * side);
    for (let j = 0; j < noise.length; j++) noise[j] = 200 + Math.floor(Math.random() * 56);
    const picture = deflateSync(noise, { level: 0 });
    objects[page] = [
      `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> /XObject << /Im0 ${page + 2} 0 R >> >> /Contents ${page + 1} 0 R >>`,
    ];
    objects[page + 1] = [`<< /Length ${content.length} >>\nstream\n${content}\nendstream`];
    objects[page + 2] = [
      `<< /Type /XObject /Subtype /Image /Width ${side} /Height ${side} /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode /Length ${picture.length} >>\nstream\n`,
      picture,
      '\nendstream',
    ];
  });
  return pdfFile(objects);
}

const words = (prefix) => [`${prefix} one`, `${prefix} two`, `${prefix} six`];

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'rovozirov-e2e-edit-sequences-'));
  // Bravo's bands lie lower than Alpha's: a picture of one is never taken for the other.
  for (const [name, prefix, shift] of [
    ['alpha', 'Alpha', 0],
    ['bravo', 'Bravo', 0.4],
    ['marks', 'Marks', 0],
    ['copy', 'Copys', 0],
    ['fails', 'Fails', 0],
    ['tools', 'Tools', 0],
    ['secret', 'Hider', 0],
    ['retype', 'Typed', 0],
    ['views', 'Views', 0],
    ['left', 'Lefts', 0],
    ['right', 'Right', 0.4],
    ['walk-a', 'WalkA', 0],
    ['walk-b', 'WalkB', 0.4],
    ['last-a', 'LastA', 0],
    ['last-b', 'LastB', 0.4],
    ['other', 'Other', 0.4],
  ]) {
    writeFileSync(file(`${name}.pdf`), bigPdf(words(prefix), shift));
  }
  app = await startDocumentWindow({ env: { TMPDIR: work } });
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
const activate = (name) => activateTab(browser, name);

const active = () =>
  browser.execute(() => {
    const tab = window.rovozirovStore.getState().getActiveTab();
    return {
      id: tab.id,
      name: tab.fileName,
      path: tab.filePath,
      numPages: tab.numPages,
      currentPage: tab.currentPage,
      size: tab.pdfBytes.length,
      dirty: tab.isDirty,
      marks: tab.annotations.length,
    };
  });

async function open(name) {
  app.dialogScript({ open: [file(name)] });
  await clickId('title-open');
  await waitInPage(browser, `${name} open`, (n) => window.rovozirovStore.getState().getActiveTab()?.fileName === n, name);
  await waitIdle();
  return (await active()).id;
}

async function closeActive() {
  const { id } = await active();
  await store('closeTab', id);
}

const rotateRight = (page) => rotatePageRight(browser, page);

async function deletePage(page) {
  await store('setCurrentPage', page);
  await clickId('ribbon-tab-home');
  const since = await toastCount(browser);
  await clickId('home-delete');
  await (await browser.$('[data-testid="confirm-dialog"]')).waitForDisplayed({ timeout: 30000 });
  await clickId('confirm-ok');
  await waitForToast(browser, `Page ${page} deleted`, since);
  await waitIdle();
}

/** Ctrl+Z or Ctrl+Y, waited for until the tab shows another version or other marks. */
async function step(key) {
  const before = await browser.execute(() => window.rovozirovStore.getState().getActiveTab().historyIndex);
  await browser.keys(['Control', key]);
  await waitInPage(browser, `${key === 'z' ? 'undo' : 'redo'}`, (index) => window.rovozirovStore.getState().getActiveTab().historyIndex !== index, before);
  await waitIdle();
}

async function save() {
  const since = await toastCount(browser);
  await browser.keys(['Control', 's']);
  assert.equal(await waitForToast(browser, 'Changes saved', since), 'Changes saved successfully!');
  await waitIdle();
  assert.equal((await active()).dirty, false);
}


/** The tab's bytes as the page holds them, written to a file. */
async function tabBytesFile(what, name = null) {
  const bytes = await browser.execute((name) => {
    const state = window.rovozirovStore.getState();
    const tab = name ? state.tabs.find((t) => t.fileName === name) : state.getActiveTab();
    let binary = '';
    for (let i = 0; i < tab.pdfBytes.length; i += 0x8000) binary += String.fromCharCode(...tab.pdfBytes.subarray(i, i + 0x8000));
    return btoa(binary);
  }, name);
  const path = file(`shown-${what.replace(/\W+/g, '-')}.pdf`);
  writeFileSync(path, Buffer.from(bytes, 'base64'));
  return path;
}

const GRID = 12;
/** For each cell of a GRID x GRID grid over a picture, the share of its pixels that are dark. */
function darkShares(width, height, pixel) {
  const shares = [];
  for (let row = 0; row < GRID; row++) {
    for (let col = 0; col < GRID; col++) {
      let dark = 0;
      let all = 0;
      for (let y = Math.floor((row * height) / GRID); y < Math.floor(((row + 1) * height) / GRID); y += 2) {
        for (let x = Math.floor((col * width) / GRID); x < Math.floor(((col + 1) * width) / GRID); x += 2) {
          all++;
          if (pixel(x, y).every((v) => v < 90)) dark++;
        }
      }
      shares.push(all > 0 ? dark / all : 0);
    }
  }
  return shares;
}

/** Which cells of the grid are mostly dark. */
const darkCells = (width, height, pixel) => darkShares(width, height, pixel).map((share) => (share > 1 / 3 ? 1 : 0));

/**
 * The pictures the window shows, read off their canvases: the current page's,
 * or (`layout`) those of every page in view. Null while one of them is not drawn.
 */
function shownPictures(layout) {
  return browser.execute((layout) => {
    if (!layout) {
      const tab = window.rovozirovStore.getState().getActiveTab();
      const canvas = document.querySelector('[data-testid="active-page"] [data-testid="page-canvas"][data-rendered] canvas');
      return canvas && canvas.width > 0 ? [{ page: tab.currentPage, url: canvas.toDataURL('image/png') }] : null;
    }
    const area = document.querySelector('[data-testid="viewer-scroll"]').getBoundingClientRect();
    const inView = [...document.querySelectorAll('.rz-page-slot')].filter((slot) => {
      const r = slot.getBoundingClientRect();
      return r.bottom > area.top && r.top < area.bottom;
    });
    const pictures = inView.map((slot) => {
      const canvas = slot.querySelector('.rz-page-holder[data-rendered] canvas');
      return canvas && canvas.width > 0 ? { page: Number(slot.dataset.pageNumber), url: canvas.toDataURL('image/png') } : null;
    });
    return pictures.length > 0 && pictures.every(Boolean) ? pictures : null;
  }, layout);
}

/** How a picture differs from poppler's of the same page of `path`: the shape, or dark cells of a coarse grid; null when alike. */
function differenceFrom(path, page, url) {
  const picture = decodePng(Buffer.from(url.split(',')[1], 'base64'));
  const raster = pageRaster(path, page, 50);
  if (picture.width > picture.height !== raster.width > raster.height) return `page ${page} has the wrong shape`;
  const drawn = darkCells(picture.width, picture.height, (x, y) => picture.pixel(x, y));
  const expected = darkCells(raster.width, raster.height, (x, y) => raster.at(x / raster.width, y / raster.height));
  const differing = expected.filter((cell, i) => cell !== drawn[i]).length;
  return differing > 4 ? `page ${page}: ${differing} of ${GRID * GRID} cells differ from poppler's picture` : null;
}

/**
 * Waits until the window shows the current page (or, with `layout`, every
 * page in view) as poppler draws the same page of `path` (by default the
 * tab's own bytes). Answers the pages compared.
 */
async function assertShownAs(what, path = null, layout = false) {
  await waitIdle();
  const bytesFile = await tabBytesFile(what);
  let last = 'nothing drawn';
  let pages = [];
  try {
    await browser.waitUntil(
      async () => {
        const pictures = await shownPictures(layout);
        if (!pictures) return false;
        pages = pictures.map(({ page }) => page);
        const differences = pictures.map(({ page, url }) => differenceFrom(path ?? bytesFile, page, url)).filter(Boolean);
        last = differences.join('; ');
        return differences.length === 0;
      },
      { timeout: 30000, interval: 250 },
    );
  } catch {
    assert.fail(`${what}: ${last}`);
  }
  await waitForDrawingAtRest(browser);
  return pages;
}

/**
 * Waits until the Pages view shows, for every page of the tab, a thumbnail
 * of the page as poppler draws the tab's bytes: the same shape and about
 * the same share of dark pixels in each cell of the coarse grid.
 */
async function assertThumbnailsAs(what) {
  const path = await tabBytesFile(`thumbnails ${what}`);
  const count = Number(/^Pages:\s+(\d+)/m.exec(execFileSync('pdfinfo', [path]).toString())[1]);
  const expected = [];
  for (let page = 1; page <= count; page++) {
    const raster = pageRaster(path, page, 20);
    expected.push({ wide: raster.width > raster.height, shares: darkShares(raster.width, raster.height, (x, y) => raster.at(x / raster.width, y / raster.height)) });
  }
  let last = 'no thumbnails';
  try {
    await browser.waitUntil(
      async () => {
        const pictures = await browser.execute((count) => {
          const out = [];
          for (let page = 1; page <= count; page++) {
            const img = document.querySelector(`[data-testid="pages-view"] [data-thumb-page="${page}"] img`);
            if (!img || !img.complete || img.naturalWidth === 0) return null;
            const canvas = document.createElement('canvas');
            canvas.width = img.naturalWidth;
            canvas.height = img.naturalHeight;
            canvas.getContext('2d').drawImage(img, 0, 0);
            out.push(canvas.toDataURL('image/png'));
          }
          return out;
        }, count);
        if (!pictures) return false;
        const wrong = pictures.flatMap((url, i) => {
          const picture = decodePng(Buffer.from(url.split(',')[1], 'base64'));
          // A small picture blurs the edges of a band: a cell differs when its dark share is far off.
          const shares = darkShares(picture.width, picture.height, (x, y) => picture.pixel(x, y));
          const differing = expected[i].shares.filter((share, j) => Math.abs(share - shares[j]) > 0.3).length;
          return (picture.width > picture.height) !== expected[i].wide || differing > 0 ? [`page ${i + 1}: ${differing} cells differ`] : [];
        });
        last = wrong.join(', ');
        return wrong.length === 0;
      },
      { timeout: 60000, interval: 300 },
    );
  } catch {
    assert.fail(`${what}: the thumbnails are not the tab's pages (${last})`);
  }
}

test('two tabs of the same size edited in turn, one undone, both saved, one closed and opened again: each file and each view holds its own', async () => {
  assert.equal(readFileSync(file('alpha.pdf')).length, readFileSync(file('bravo.pdf')).length);
  assert.ok(readFileSync(file('alpha.pdf')).length > 1 << 20);
  await open('alpha.pdf');
  await rotateRight(1);
  await rotateRight(3);
  await assertShownAs('alpha turned');
  await assertThumbnailsAs('alpha turned');
  await open('bravo.pdf');
  await assertShownAs('bravo opened');
  await rotateRight(2);
  await assertShownAs('bravo turned');
  await assertThumbnailsAs('bravo turned');
  await activate('alpha.pdf');
  await store('setCurrentPage', 3);
  await assertShownAs('alpha again');
  await assertThumbnailsAs('alpha again');
  await step('z');
  await assertShownAs('alpha undone');
  await assertThumbnailsAs('alpha undone');
  await save();
  await activate('bravo.pdf');
  await assertShownAs('bravo again');
  await save();
  await shot('edit-sequences-two-tabs.png');
  assert.deepEqual(readBack(file('alpha.pdf')), { pages: 3, rotations: [90, 0, 0], texts: words('Alpha') });
  assert.deepEqual(readBack(file('bravo.pdf')), { pages: 3, rotations: [0, 90, 0], texts: words('Bravo') });

  // The same bytes under another name: a tab of each, turned in turn.
  copyFileSync(file('alpha.pdf'), file('alpha-twin.pdf'));
  await open('alpha-twin.pdf');
  await rotateRight(2);
  await activate('alpha.pdf');
  await rotateRight(3);
  await assertShownAs('alpha beside its twin');
  await activate('alpha-twin.pdf');
  await store('setCurrentPage', 3);
  await assertShownAs('the twin, page 3 upright');
  await save();
  await activate('alpha.pdf');
  await save();
  assert.deepEqual(readBack(file('alpha-twin.pdf')).rotations, [90, 90, 0]);
  assert.deepEqual(readBack(file('alpha.pdf')).rotations, [90, 0, 90]);

  await activate('bravo.pdf');
  await closeActive();
  await open('bravo.pdf');
  await store('setCurrentPage', 2);
  await assertShownAs('bravo opened again', file('bravo.pdf'));
  for (const name of ['alpha.pdf', 'alpha-twin.pdf', 'bravo.pdf']) {
    await activate(name);
    await closeActive();
  }
});

test('turn, mark, undo, redo, save, open again; delete, turn, undo, save: the file holds the turn and the mark, not the deleted page', async () => {
  await open('marks.pdf');
  await store('setZoom', 0.8);
  /** Drags a highlight over the current page from and to fractions of the page as shown. */
  async function highlight(from, to) {
    await store('setActiveTool', 'highlight');
    const rect = await browser.execute(() => {
      const r = document.querySelector('[data-testid="annotation-overlay"]').getBoundingClientRect();
      return { left: r.left, top: r.top, width: r.width, height: r.height };
    });
    const at = ([fx, fy]) => ({ x: Math.round(rect.left + fx * rect.width), y: Math.round(rect.top + fy * rect.height) });
    const [a, b] = [at(from), at(to)];
    const count = (await active()).marks;
    let action = browser.action('pointer', { parameters: { pointerType: 'mouse' } }).move({ ...a, origin: 'viewport' }).down();
    for (let i = 1; i <= 5; i++) action = action.move({ x: Math.round(a.x + ((b.x - a.x) * i) / 5), y: Math.round(a.y + ((b.y - a.y) * i) / 5), origin: 'viewport', duration: 10 });
    await action.up().perform();
    await waitInPage(browser, 'the highlight', (count) => window.rovozirovStore.getState().getActiveTab().annotations.length === count + 1, count);
    await store('setActiveTool', 'select');
  }
  // One highlight on page 1 before its turn, which it turns with; one on page 2 after its turn.
  await assertShownAs('page 1 upright');
  await highlight([0.3, 0.45], [0.5, 0.55]);
  await rotateRight(1);
  await rotateRight(2);
  await assertShownAs('page 2 turned');
  await highlight([0.3, 0.45], [0.5, 0.55]);
  await step('z');
  assert.equal((await active()).marks, 1);
  await step('z');
  await step('y');
  await step('y');
  assert.equal((await active()).marks, 2);
  await assertShownAs('turned, with the mark');
  await save();
  const saved = readBack(file('marks.pdf'));
  assert.deepEqual(saved, { pages: 3, rotations: [90, 90, 0], texts: words('Marks') });
  // Each highlight lies where it was drawn: on page 1 where the turn took it.
  const yellow = ([r, g, b]) => r > 200 && g > 200 && b < 200;
  assert.ok(yellow(pageRaster(file('marks.pdf'), 1, 40).at(0.5, 0.4)), 'the highlight turned with page 1');
  assert.ok(yellow(pageRaster(file('marks.pdf'), 2, 40).at(0.4, 0.5)), 'the highlight drawn on the turned page 2');
  await closeActive();

  await open('marks.pdf');
  await store('setCurrentPage', 2);
  await assertShownAs('opened again', file('marks.pdf'));
  await deletePage(3);
  await rotateRight(1);
  await step('z');
  await assertShownAs('the turn after the delete undone');
  await save();
  assert.deepEqual(readBack(file('marks.pdf')), { pages: 2, rotations: [90, 90], texts: words('Marks').slice(0, 2) });
  assert.equal(readFileSync(file('marks.pdf')).toString('latin1').includes('Marks six'), false);
  await closeActive();
});

test('turn, Save As, turn again, Ctrl+S: the copy gets both turns, the first file none', async () => {
  const original = readFileSync(file('copy.pdf'));
  await open('copy.pdf');
  await rotateRight(1);
  app.dialogScript({ save: file('copy-2.pdf') });
  const since = await toastCount(browser);
  await browser.keys(['Control', 'Shift', 's']);
  assert.equal(await waitForToast(browser, 'Save', since), 'Saved to new file!');
  await waitInPage(browser, 'the copy shown', () => window.rovozirovStore.getState().getActiveTab().fileName === 'copy-2.pdf');
  await waitIdle();
  assert.deepEqual(readBack(file('copy-2.pdf')).rotations, [90, 0, 0]);
  await rotateRight(2);
  await assertShownAs('the copy turned again');
  await save();
  assert.deepEqual(readBack(file('copy-2.pdf')), { pages: 3, rotations: [90, 90, 0], texts: words('Copys') });
  assert.ok(readFileSync(file('copy.pdf')).equals(original), 'the first file is left as it was');
  // Opening the first file shows it as it is on disk.
  await open('copy.pdf');
  await assertShownAs('the first file', file('copy.pdf'));
  await closeActive();
  await activate('copy-2.pdf');
  await closeActive();
});

test('a save that fails on a full disk after turns keeps them unsaved; a turn and a save after it write every turn', async () => {
  const original = readFileSync(file('fails.pdf'));
  await open('fails.pdf');
  await rotateRight(1);
  await rotateRight(2);
  const pid = windowPidOf(app);
  // Past the limit every write of the save fails as on a full disk; the
  // save's answer is the bytes the page holds, so nothing else is written.
  setFileSizeLimit(pid, 1 << 20);
  try {
    const since = await toastCount(browser);
    await browser.keys(['Control', 's']);
    assert.match(await waitForToast(browser, 'Failed to save', since), /^Failed to save: .*File too large/);
    await waitIdle();
  } finally {
    setFileSizeLimit(pid, 'unlimited');
  }
  assert.ok(readFileSync(file('fails.pdf')).equals(original), 'the file is left as it was');
  assert.deepEqual(readdirSync(work).filter((name) => name.endsWith('.quorva.tmp')), []);
  const failed = await active();
  assert.equal(failed.dirty, true);
  await assertShownAs('after the failed save');
  await rotateRight(3);

  // Save As fails the same way: the tab stays the first file's, unsaved, and no copy is left.
  setFileSizeLimit(pid, 1 << 20);
  try {
    app.dialogScript({ save: file('fails-copy.pdf') });
    const since = await toastCount(browser);
    await browser.keys(['Control', 'Shift', 's']);
    assert.match(await waitForToast(browser, 'Save As failed', since), /^Save As failed: .*File too large/);
    await waitIdle();
  } finally {
    setFileSizeLimit(pid, 'unlimited');
  }
  assert.deepEqual(readdirSync(work).filter((name) => name.startsWith('fails-copy') || name.endsWith('.quorva.tmp')), []);
  assert.deepEqual([(await active()).name, (await active()).dirty], ['fails.pdf', true]);
  await save();
  assert.deepEqual(readBack(file('fails.pdf')), { pages: 3, rotations: [90, 90, 90], texts: words('Fails') });
  await closeActive();
});

test('file tools on a turned document with unsaved turns work on what the tab shows', async () => {
  await open('tools.pdf');
  await rotateRight(1);
  await rotateRight(3);
  await rotateRight(3);
  // Watermark: from a working copy of the tab's bytes; the tab then shows the file written.
  await store('setActiveModal', 'watermark');
  await (await browser.$('[data-testid="watermark-start"]')).waitForDisplayed({ timeout: 20000 });
  // Level, so pdftotext reads the word whole.
  await setField(browser, 'watermark-angle', '0');
  await waitInPage(browser, 'the dialog to take the level angle', () =>
    document.querySelector('label[for="rz-watermark-angle"]').textContent.includes('(0°)'),
  );
  let since = await toastCount(browser);
  app.dialogScript({ save: file('tools-stamped.pdf') });
  await clickId('watermark-start');
  assert.equal(await waitForToast(browser, 'Watermark', since), 'Watermark applied to 3 page(s)!');
  await waitInPage(browser, 'the tab of the stamped file', () => window.rovozirovStore.getState().getActiveTab().fileName === 'tools-stamped.pdf');
  await waitIdle();
  const stamped = readBack(file('tools-stamped.pdf'));
  assert.deepEqual(stamped.rotations, [90, 0, 180]);
  assert.deepEqual(stamped.texts.map((t) => t.includes('CONFIDENTIAL') && t.includes('Tools')), [true, true, true]);
  assert.deepEqual(readdirSync(work).filter((name) => name.startsWith('rovozirov_working_')), []);
  assert.equal((await active()).dirty, false);
  await store('setCurrentPage', 3);
  await assertShownAs('the stamped file', file('tools-stamped.pdf'));

  // Compress, drawing the pages anew from the tab's bytes: a page turned since is drawn turned.
  await rotateRight(2);
  await store('setActiveModal', 'compress');
  await (await browser.$('[data-testid="compress-start"]')).waitForDisplayed({ timeout: 20000 });
  since = await toastCount(browser);
  app.dialogScript({ save: file('tools-small.pdf') });
  await clickId('compress-start');
  assert.match(await waitForToast(browser, 'Compress', since), /^Compressed! /);
  const sizes = execFileSync('pdfinfo', ['-f', '1', '-l', '3', file('tools-small.pdf')]).toString();
  const shapes = [...sizes.matchAll(/^Page\s+\d+ size:\s+([\d.]+) x ([\d.]+)/gm)].map((m) => (Number(m[1]) > Number(m[2]) ? 'wide' : 'tall'));
  assert.deepEqual(shapes, ['wide', 'wide', 'tall']);
  assert.equal(checkedPageCount(file('tools-small.pdf')), 3);
  await clickId('compress-close');

  // Split, every page to a file: from a working copy of the tab's bytes.
  const parts = file('parts');
  execFileSync('mkdir', [parts]);
  await store('setActiveModal', 'split');
  await clickId('split-mode-every');
  since = await toastCount(browser);
  app.dialogScript({ open: parts });
  await clickId('split-start');
  assert.equal(await waitForToast(browser, 'Created', since), 'Created 3 PDF file(s) in output folder!');
  const written = readdirSync(parts).sort();
  assert.deepEqual(written.map((name) => rotationsOf(join(parts, name))), [[90], [90], [180]]);
  assert.deepEqual(written.map((name) => checkedPageCount(join(parts, name))), [1, 1, 1]);
  assert.deepEqual(readdirSync(work).filter((name) => name.startsWith('rovozirov_working_')), []);
  assert.equal((await active()).dirty, true);

  // Crop: from a working copy too; the tab then shows the cropped file.
  await store('setActiveModal', 'crop');
  await (await browser.$('[data-testid="crop-start"]')).waitForDisplayed({ timeout: 20000 });
  since = await toastCount(browser);
  app.dialogScript({ save: file('tools-cropped.pdf') });
  await clickId('crop-start');
  assert.equal(await waitForToast(browser, 'Pages', since), 'Pages cropped successfully!');
  await waitInPage(browser, 'the tab of the cropped file', () => window.rovozirovStore.getState().getActiveTab().fileName === 'tools-cropped.pdf');
  await waitIdle();
  assert.deepEqual(readBack(file('tools-cropped.pdf')).rotations, [90, 90, 180]);
  const box = execFileSync('pdfinfo', ['-box', '-f', '3', '-l', '3', file('tools-cropped.pdf')]).toString();
  assert.match(box, /CropBox:\s+20\.00\s+20\.00\s+592\.00\s+772\.00/);

  // Combine takes the open tabs' files as saved: an unsaved turn stays out.
  await rotateRight(1);
  await store('setActiveModal', 'merge');
  await clickId('merge-add-tabs');
  app.dialogScript({ open: [file('copy.pdf')] });
  await clickId('merge-add-files');
  await waitInPage(browser, 'two rows', () => document.querySelectorAll('[data-testid="merge-row"]').length === 2);
  since = await toastCount(browser);
  app.dialogScript({ save: file('tools-merged.pdf') });
  await clickId('merge-start');
  assert.equal(await waitForToast(browser, 'Created', since), 'Created PDF (6 page(s)) from 2 file(s)!');
  await waitInPage(browser, 'the combined file open', () => window.rovozirovStore.getState().getActiveTab().fileName === 'tools-merged.pdf');
  await waitIdle();
  const merged = readBack(file('tools-merged.pdf'));
  assert.deepEqual(merged.rotations, [90, 90, 180, 0, 0, 0]);
  await closeActive();
  await activate('tools-cropped.pdf');
  assert.equal((await active()).dirty, true);
  await closeActive();
});

test('a word found on a turned page and redacted is gone from the saved file, the turns kept', async () => {
  await open('secret.pdf');
  // The first turn saved as an update of the file, the second not saved: the word is in both versions.
  await rotateRight(2);
  await save();
  await rotateRight(3);
  await store('setActiveTool', 'redact');
  await (await browser.$('[data-testid="redaction-panel"]')).waitForDisplayed({ timeout: 20000 });
  await clickId('redact-mode-search');
  await setField(browser, 'redact-query', 'Hider two');
  await clickId('redact-find');
  await waitInPage(browser, 'one match', () => document.querySelector('[data-testid="redact-matches"]')?.textContent.includes('1 found'));
  await clickId('redact-mark-selected');
  await waitInPage(browser, 'the redaction mark', () => window.rovozirovStore.getState().getActiveTab().annotations.length === 1);
  // The mark lies over the line, which runs down the turned page.
  const mark = await browser.execute(() => window.rovozirovStore.getState().getActiveTab().annotations[0]);
  assert.equal(mark.page, 2);
  assert.ok(mark.height > mark.width, `the mark runs down the turned page: ${JSON.stringify(mark)}`);
  await shot('edit-sequences-redaction-marked.png');
  await clickId('redact-apply');
  await (await browser.$('[data-testid="confirm-dialog"]')).waitForDisplayed({ timeout: 20000 });
  const since = await toastCount(browser);
  await clickId('confirm-ok');
  await waitForToast(browser, 'Changes saved successfully!', since);
  await waitIdle();
  const saved = readBack(file('secret.pdf'));
  assert.deepEqual(saved.rotations, [0, 90, 90]);
  assert.deepEqual(saved.texts, ['Hider one', '', 'Hider six']);
  assert.equal(readFileSync(file('secret.pdf')).toString('latin1').includes('Hider two'), false);
  await store('setActiveTool', 'select');
  await store('setCurrentPage', 2);
  await assertShownAs('redacted and saved', file('secret.pdf'));
  await closeActive();
});

test('page text retyped on a turned page is replaced in the saved file, the turn kept', async () => {
  await open('retype.pdf');
  await rotateRight(1);
  await store('setZoom', 0.8);
  await store('setActiveTool', 'text');
  await waitInPage(browser, 'the page text blocks', () => document.querySelector('[data-testid="text-block"]'));
  await (await browser.$('[data-testid="text-block"]')).click();
  const field = await browser.$('.rz-inplace-text');
  await field.waitForDisplayed({ timeout: 10000 });
  await waitInPage(browser, 'the caret in the text', () => document.activeElement?.classList.contains('rz-inplace-text'));
  await browser.keys(['Control', 'a']);
  await browser.keys('Newer words'.split(''));
  await (await browser.$('button=Finish Editing')).click();
  await shot('edit-sequences-retyped-turned.png');
  await save();
  const saved = readBack(file('retype.pdf'));
  assert.deepEqual(saved.rotations, [90, 0, 0]);
  // The new text reads upright in the block's box, which runs down the turned page: a word a line.
  assert.match(saved.texts[0], /Newer\s+words/);
  assert.doesNotMatch(saved.texts[0], /Typed one/);
  assert.deepEqual(saved.texts.slice(1), ['Typed two', 'Typed six']);
  await assertShownAs('retyped and saved', file('retype.pdf'));
  await closeActive();
});

const assertLayoutAs = (what) => assertShownAs(what, null, true);

const viewMode = async (title) => {
  await (await browser.$(`[title="${title}"]`)).click();
  await waitInPage(browser, `the ${title} view`, () => document.querySelectorAll('.rz-page-slot').length > 0);
};

test('turns, their undo and redo across the view modes, zooms and a switch of tabs: every page shown is what the bytes say', async () => {
  await open('views.pdf');
  await rotateRight(2);
  await rotateRight(3);
  await rotateRight(3);
  await store('setCurrentPage', 1);
  await viewMode('Facing Pages');
  assert.deepEqual(await assertLayoutAs('facing pages'), [1, 2]);
  await viewMode('Continuous Facing');
  await store('setZoom', 0.35);
  assert.deepEqual(await assertLayoutAs('continuous facing'), [1, 2, 3]);
  await viewMode('Continuous');
  await store('setZoom', 0.35);
  assert.deepEqual(await assertLayoutAs('continuous, small'), [1, 2, 3]);
  await step('z');
  assert.deepEqual(await assertLayoutAs('one turn undone'), [1, 2, 3]);
  await step('y');
  assert.deepEqual(await assertLayoutAs('the turn redone'), [1, 2, 3]);
  await open('other.pdf');
  await rotateRight(1);
  await store('setZoom', 0.35);
  assert.deepEqual(await assertLayoutAs('the other tab'), [1, 2, 3]);
  await activate('views.pdf');
  assert.deepEqual(await assertLayoutAs('back on the first tab'), [1, 2, 3]);
  await step('z');
  await step('z');
  assert.deepEqual(await assertLayoutAs('two turns undone after the switch'), [1, 2, 3]);
  await shot('edit-sequences-views.png');
  await viewMode('Single Page');
  for (const page of [1, 2, 3]) {
    await store('setCurrentPage', page);
    await assertShownAs(`single page ${page}`);
  }
  await activate('other.pdf');
  await closeActive();
  await activate('views.pdf');
  await closeActive();
});

/** Waits until the side-by-side pane shows its page `page` as poppler draws that page of its tab's bytes. */
async function assertSplitShownAs(what, name, page) {
  await waitIdle();
  const path = await tabBytesFile(what, name);
  let last = 'nothing drawn';
  try {
    await browser.waitUntil(
      async () => {
        const url = await browser.execute(() => {
          const canvas = document.querySelector('[data-testid="split-canvas"] canvas');
          return canvas && canvas.width > 0 ? canvas.toDataURL('image/png') : null;
        });
        if (!url) return false;
        last = differenceFrom(path, page, url);
        return last === null;
      },
      { timeout: 30000, interval: 250 },
    );
  } catch {
    assert.fail(`${what}: ${last}`);
  }
}

test('side by side: a page turned in the pane, the two swapped, the turn undone and saved: each side shows its own document', async () => {
  await open('left.pdf');
  await open('right.pdf');
  const leftId = await browser.execute(() => window.rovozirovStore.getState().tabs.find((t) => t.fileName === 'left.pdf').id);
  await store('setSplitTabId', leftId);
  await waitInPage(browser, 'the pane', () => document.querySelector('[data-testid="split-list"] [data-thumb-page="1"]'));
  await assertSplitShownAs('the pane opened', 'left.pdf', 1);
  const since = await toastCount(browser);
  await browser.execute(() => document.querySelector('[data-testid="split-list"] [data-thumb-page="1"] button[title="Rotate 90°"]').click());
  await waitForToast(browser, 'Page 1 in "left.pdf" rotated', since);
  await assertSplitShownAs('the pane turned', 'left.pdf', 1);
  await assertShownAs('the right document beside it');
  await shot('edit-sequences-side-by-side.png');

  // The pane's document comes to the front, the other goes into the pane.
  await activate('left.pdf');
  await waitInPage(browser, 'the two swapped', () => window.rovozirovStore.getState().splitTabId !== null);
  await assertShownAs('the turned document in front');
  await assertSplitShownAs('the right document in the pane', 'right.pdf', 1);
  await rotateRight(2);
  await step('z');
  await step('z');
  await assertShownAs('both turns undone');
  await rotateRight(3);
  await save();
  assert.deepEqual(readBack(file('left.pdf')), { pages: 3, rotations: [0, 0, 90], texts: words('Lefts') });
  await assertSplitShownAs('the pane after the save', 'right.pdf', 1);
  await store('setSplitTabId', null);
  for (const name of ['left.pdf', 'right.pdf']) {
    await activate(name);
    await closeActive();
  }
});

test('documents with object streams or linearized: turns saved, undone and saved again read right and show right when opened again', async () => {
  for (const [name, flags] of [
    ['streams.pdf', ['--object-streams=generate']],
    ['linear.pdf', ['--linearize']],
  ]) {
    execFileSync('qpdf', [...flags, file('views.pdf'), file(name)]);
    await open(name);
    await rotateRight(1);
    await save();
    await rotateRight(2);
    await step('z');
    await rotateRight(3);
    await assertShownAs(`${name} turned`);
    await save();
    assert.deepEqual(readBack(file(name)), { pages: 3, rotations: [90, 0, 90], texts: words('Views') });
    await rotateRight(3);
    await save();
    assert.deepEqual(readBack(file(name)).rotations, [90, 0, 180]);
    await closeActive();
    await open(name);
    await store('setCurrentPage', 3);
    await assertShownAs(`${name} opened again`, file(name));
    await closeActive();
  }
});

/** Inserts a blank page after page `page` from the ribbon. */
async function insertBlankAfter(page) {
  await store('setCurrentPage', page);
  await clickId('ribbon-tab-home');
  const since = await toastCount(browser);
  await clickId('home-insert');
  await clickId('menu-insert-blank');
  await waitForToast(browser, `Blank page inserted after page ${page}`, since);
  await waitIdle();
}

test('a long walk of turns, deletions, blank pages, marks, undos, redos, saves and switches between two tabs of the same size keeps each tab, view and file on its own versions', async () => {
  // A fixed walk (a small linear congruential generator), against a model of
  // each tab's history: every version a list of pages, each its text, turn and marks.
  let seed = 2;
  const next = (n) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return Math.floor(seed / 65536) % n;
  };
  const model = {};
  for (const [name, prefix] of [['walk-a.pdf', 'WalkA'], ['walk-b.pdf', 'WalkB']]) {
    await open(name);
    const pages = words(prefix).map((text) => ({ text, turn: 0, marks: 0 }));
    model[name] = { history: [pages], index: 0, saved: 0, file: pages };
  }
  let shown = 'walk-b.pdf';
  const moves = [];
  const current = () => model[shown].history[model[shown].index];
  const record = (pages) => {
    const m = model[shown];
    const kept = [...m.history.slice(0, m.index + 1), pages];
    // The history keeps its newest 25 versions.
    const dropped = Math.max(0, kept.length - 25);
    if (m.saved !== null && (m.saved > m.index || m.saved < dropped)) m.saved = null;
    else if (m.saved !== null) m.saved -= dropped;
    m.history = kept.slice(dropped);
    m.index = m.history.length - 1;
  };
  for (let move = 0; move < 36; move++) {
    const m = model[shown];
    const count = current().length;
    const roll = next(13);
    let what;
    if (roll < 4) {
      const page = 1 + next(count);
      record(current().map((p, i) => (i === page - 1 ? { ...p, turn: (p.turn + 90) % 360 } : p)));
      what = `turn page ${page}`;
      await rotateRight(page);
    } else if (roll < 5 && count > 1) {
      const page = 1 + next(count);
      record(current().filter((_, i) => i !== page - 1));
      what = `delete page ${page}`;
      await deletePage(page);
    } else if (roll < 6 && count < 5) {
      const page = 1 + next(count);
      record([...current().slice(0, page), { text: '', turn: 0, marks: 0 }, ...current().slice(page)]);
      what = `blank page after ${page}`;
      await insertBlankAfter(page);
    } else if (roll < 7) {
      const page = 1 + next(count);
      record(current().map((p, i) => (i === page - 1 ? { ...p, marks: p.marks + 1 } : p)));
      what = `mark on page ${page}`;
      await store('addAnnotation', { id: `walk-${move}`, page, kind: 'highlight', x: 0.6, y: 0.1, width: 0.1, height: 0.05, color: '#FF0000', opacity: 1 });
    } else if (roll < 9 && m.index > 0) {
      m.index--;
      what = 'undo';
      await step('z');
    } else if (roll < 11 && m.index < m.history.length - 1) {
      m.index++;
      what = 'redo';
      await step('y');
    } else if (roll < 12 && (m.index !== m.saved || current().some((p) => p.marks > 0))) {
      // The marks go into the pages: the tab then holds none.
      const saved = current().map((p) => ({ ...p, marks: 0 }));
      m.history = [saved];
      m.index = 0;
      m.saved = 0;
      m.file = saved;
      what = 'save';
      await save();
    } else {
      shown = shown === 'walk-a.pdf' ? 'walk-b.pdf' : 'walk-a.pdf';
      what = `switch to ${shown}`;
      await activate(shown);
    }
    moves.push(what.split(' ')[0]);
    const label = `move ${move + 1} (${what}) in ${shown}`;
    const state = await active();
    assert.equal(state.dirty, model[shown].index !== model[shown].saved, `${label}: unsaved`);
    assert.equal(state.numPages, current().length, `${label}: the page count`);
    const marks = await browser.execute((count) => {
      const perPage = Array(count).fill(0);
      for (const mark of window.rovozirovStore.getState().getActiveTab().annotations) perPage[mark.page - 1]++;
      return perPage;
    }, current().length);
    assert.deepEqual(marks, current().map((p) => p.marks), `${label}: the marks on each page`);
    await assertShownAs(label);
    const bytes = await tabBytesFile(label);
    const expected = (pages) => ({ rotations: pages.map((p) => p.turn), texts: pages.map((p) => p.text) });
    assert.deepEqual({ rotations: rotationsOf(bytes), texts: pageTexts(bytes) }, expected(current()), `${label}: the tab's bytes`);
    for (const name of Object.keys(model)) {
      assert.deepEqual({ rotations: rotationsOf(file(name)), texts: pageTexts(file(name)) }, expected(model[name].file), `${label}: ${name} on disk`);
    }
  }
  // The walk went every way.
  assert.deepEqual([...new Set(moves)].sort(), ['blank', 'delete', 'mark', 'redo', 'save', 'switch', 'turn', 'undo']);
  for (const name of Object.keys(model)) {
    await activate(name);
    assert.equal(checkedPageCount(file(name)), model[name].file.length);
    await closeActive();
  }
});

// Last: the window ends here.
test('closing the window with two turned documents unsaved, Save All writes each its own turns and the program ends', async () => {
  await open('last-a.pdf');
  await rotateRight(1);
  await open('last-b.pdf');
  await rotateRight(2);
  await rotateRight(2);
  assert.ok(await closeWindowSavingAll(app), 'the window is gone');
  assert.deepEqual(readBack(file('last-a.pdf')), { pages: 3, rotations: [90, 0, 0], texts: words('LastA') });
  assert.deepEqual(readBack(file('last-b.pdf')), { pages: 3, rotations: [0, 180, 0], texts: words('LastB') });
  assert.deepEqual(readdirSync(work).filter((name) => name.endsWith('.quorva.tmp')), []);
});
