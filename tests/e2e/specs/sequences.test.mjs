// What a user does over a working session, in the real window: edits of
// several kinds saved in turn, undone, interleaved between tabs, the file
// closed and opened again; every saved file is read back by qpdf and poppler.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { outDir, removeDir } from '../support/app.mjs';
import {
  activateTab,
  clickId as clickTestId,
  pixelAt,
  readBack,
  rotatePageRight,
  screenshot,
  startDocumentWindow,
  toastCount,
  waitForToast,
  waitIdle as waitUntilIdle,
  waitInPage,
} from '../support/documents.mjs';
import { pagesPdf, textPdf } from '../support/pdf.mjs';
import { waitForDrawingAtRest } from '../support/pageViews.mjs';
import { decodePng } from '../support/png.mjs';
import { longPdf, pageRaster } from '../support/viewerPdfs.mjs';

let app;
let browser;
let work;
const file = (name) => join(work, name);
const names = (prefix, count) => Array.from({ length: count }, (_, i) => `${prefix} ${i + 1}`);
const MARK_AT = { fx: 0.3, fy: 0.65 };

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'rovozirov-e2e-sequences-'));
  writeFileSync(file('left.pdf'), textPdf(names('Left', 3)));
  writeFileSync(file('right.pdf'), textPdf(names('Right', 3)));
  writeFileSync(file('marked.pdf'), textPdf(names('Marked', 3)));
  writeFileSync(file('long.pdf'), textPdf(names('Long', 6)));
  writeFileSync(file('banded.pdf'), longPdf(4));
  // A /Rotate that is no quarter turn: readers show the page upright, before and after a turn.
  writeFileSync(file('askew.pdf'), pagesPdf([{ content: '0 0 0 rg 0 650 612 60 re f', rotate: 45 }, { content: '0 0 0 rg 0 80 612 60 re f' }]));
  // Locked for changes by an owner password only: it opens without one.
  writeFileSync(file('plain.pdf'), textPdf(names('Locked', 3)));
  execFileSync('qpdf', ['--encrypt', '', 'owner-secret', '256', '--', file('plain.pdf'), file('locked.pdf')]);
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

const active = () =>
  browser.execute(() => {
    const tab = window.rovozirovStore.getState().getActiveTab();
    return { id: tab.id, name: tab.fileName, numPages: tab.numPages, currentPage: tab.currentPage, size: tab.pdfBytes.length, dirty: tab.isDirty };
  });

const waitIdle = () => waitUntilIdle(browser);

async function open(name) {
  app.dialogScript({ open: [file(name)] });
  await clickId('title-open');
  await waitInPage(browser, `${name} open`, (n) => window.rovozirovStore.getState().getActiveTab()?.fileName === n, name);
  await waitIdle();
  return (await active()).id;
}

const activate = (name) => activateTab(browser, name);

const rotateRight = (page) => rotatePageRight(browser, page);

async function undo() {
  const { size } = await active();
  await browser.keys(['Control', 'z']);
  await waitInPage(browser, 'the version before', (size) => window.rovozirovStore.getState().getActiveTab().pdfBytes.length !== size, size);
  await waitIdle();
}

async function save() {
  const since = await toastCount(browser);
  await browser.keys(['Control', 's']);
  assert.equal(await waitForToast(browser, 'Changes saved', since), 'Changes saved successfully!');
  await waitIdle();
  assert.equal((await active()).dirty, false);
}


/** The mark's red on the page; on a page turned a quarter clockwise it lies where the turn takes it. */
function assertRed(path, page, turned = false) {
  const [r, g, b] = turned ? pixelAt(path, page, 1 - MARK_AT.fy, MARK_AT.fx) : pixelAt(path, page, MARK_AT.fx, MARK_AT.fy);
  assert.ok(r > 200 && g < 80 && b < 80, `page ${page} of ${path}: expected the red mark, found ${[r, g, b]}`);
}

test('two tabs edited in turn, each undone on its own, are saved each with its own edits', async () => {
  await open('left.pdf');
  await rotateRight(1);
  await open('right.pdf');
  await rotateRight(2);
  await rotateRight(3);
  await activate('left.pdf');
  await rotateRight(2);
  // Undo in the right tab takes back only its last turn, not the left tab's.
  await activate('right.pdf');
  await undo();
  await save();
  await activate('left.pdf');
  assert.equal((await active()).dirty, true);
  await undo();
  await save();
  await shot('sequences-two-tabs-saved.png');
  assert.deepEqual(readBack(file('left.pdf')), { pages: 3, rotations: [90, 0, 0], texts: names('Left', 3) });
  assert.deepEqual(readBack(file('right.pdf')), { pages: 3, rotations: [0, 90, 0], texts: names('Right', 3) });
  // A turn after the save is appended to what the file holds and reads right.
  await rotateRight(1);
  await save();
  assert.deepEqual(readBack(file('left.pdf')).rotations, [180, 0, 0]);
  for (const name of ['left.pdf', 'right.pdf']) await store('closeTab', await browser.execute((n) => window.rovozirovStore.getState().tabs.find((t) => t.fileName === n).id, name));
});

test('turn, save, mark, save, turn, undo, save, close and open again: the file holds the turns and the mark', async () => {
  await open('marked.pdf');
  await rotateRight(2);
  await save();
  await store('addAnnotations', [
    { id: 'red', page: 3, kind: 'highlight', x: MARK_AT.fx - 0.1, y: MARK_AT.fy - 0.05, width: 0.2, height: 0.1, color: '#FF0000', opacity: 1 },
  ]);
  await save();
  await waitInPage(browser, 'the mark burned into the page', () => window.rovozirovStore.getState().getActiveTab().annotations.length === 0);
  await rotateRight(1);
  await rotateRight(2);
  await undo();
  await save();
  const saved = readBack(file('marked.pdf'));
  assert.deepEqual(saved, { pages: 3, rotations: [90, 90, 0], texts: names('Marked', 3) });
  assertRed(file('marked.pdf'), 3);

  await store('closeTab', (await active()).id);
  await open('marked.pdf');
  assert.equal((await active()).numPages, 3);
  await rotateRight(3);
  await save();
  assert.deepEqual(readBack(file('marked.pdf')), { pages: 3, rotations: [90, 90, 90], texts: names('Marked', 3) });
  assertRed(file('marked.pdf'), 3, true);
  await shot('sequences-marked-reopened.png');
  await store('closeTab', (await active()).id);
});

/** The page box, the current page, and the shown box of page `page` as width / height. */
const viewState = (page) =>
  browser.execute((page) => {
    const area = document.querySelector('[data-testid="viewer-scroll"]').getBoundingClientRect();
    const slots = [...document.querySelectorAll('.rz-page-slot')];
    // The page that fills most of the view.
    const seen = slots
      .map((slot) => {
        const r = slot.getBoundingClientRect();
        return { page: Number(slot.dataset.pageNumber), shown: Math.max(0, Math.min(r.bottom, area.bottom) - Math.max(r.top, area.top)) };
      })
      .sort((a, b) => b.shown - a.shown)[0].page;
    const r = document.querySelector(`.rz-page-slot[data-page-number="${page}"]`).getBoundingClientRect();
    return {
      box: document.querySelector('[data-testid="status-page-box"]').value,
      current: window.rovozirovStore.getState().getActiveTab().currentPage,
      seen,
      landscape: r.width > r.height,
    };
  }, page);

const threeFrames = () => browser.executeAsync((done) => requestAnimationFrame(() => requestAnimationFrame(() => requestAnimationFrame(() => done()))));

test('in the continuous view a page scrolled to is the one turned, and undo turns it back there', async () => {
  await open('long.pdf');
  await (await browser.$('[title="Continuous"]')).click();
  await waitInPage(browser, 'six pages laid out', () => document.querySelectorAll('.rz-page-slot').length === 6);
  const area = await browser.$('[data-testid="viewer-scroll"]');
  // Wheel until page 4 starts at the top of the view, as a reader gets there.
  for (let turn = 0; turn < 20; turn++) {
    const delta = await browser.execute(() => {
      const area = document.querySelector('[data-testid="viewer-scroll"]');
      const slot = document.querySelector('.rz-page-slot[data-page-number="4"]');
      return Math.round(slot.getBoundingClientRect().top - area.getBoundingClientRect().top - 56);
    });
    if (Math.abs(delta) < 20) break;
    await browser.action('wheel').scroll({ origin: area, x: 0, y: 0, deltaX: 0, deltaY: delta, duration: 100 }).perform();
    await browser.executeAsync((done) => requestAnimationFrame(() => requestAnimationFrame(() => done())));
  }
  await waitInPage(browser, 'the page box at 4', () => document.querySelector('[data-testid="status-page-box"]').value === '4');

  await clickId('ribbon-tab-home');
  const since = await toastCount(browser);
  await clickId('home-rotate');
  await clickId('menu-rotate-right');
  assert.equal(await waitForToast(browser, 'Page 4 rotated', since), 'Page 4 rotated 90° (press Ctrl+S to save)');
  await waitIdle();
  await waitInPage(browser, 'page 4 shown turned', () => {
    const r = document.querySelector('.rz-page-slot[data-page-number="4"]').getBoundingClientRect();
    return r.width > r.height;
  });
  assert.deepEqual(await viewState(4), { box: '4', current: 4, seen: 4, landscape: true });
  await shot('sequences-continuous-turned.png');

  await undo();
  await waitInPage(browser, 'page 4 upright again', () => {
    const r = document.querySelector('.rz-page-slot[data-page-number="4"]').getBoundingClientRect();
    return r.width < r.height;
  });
  // The undo brings back the page that was current when the version was
  // made; the page box, the store and the view must agree on it.
  await threeFrames();
  const undone = await viewState(4);
  assert.equal(undone.landscape, false);
  assert.deepEqual([undone.box, undone.seen], [String(undone.current), undone.current]);
  await shot('sequences-continuous-undone.png');
  await (await browser.$('[title="Single Page"]')).click();
});

/** Turns the wheel over the pages until page `page` starts at the top of the view. */
async function wheelTo(page) {
  const area = await browser.$('[data-testid="viewer-scroll"]');
  for (let turn = 0; turn < 20; turn++) {
    const delta = await browser.execute((page) => {
      const area = document.querySelector('[data-testid="viewer-scroll"]');
      const slot = document.querySelector(`.rz-page-slot[data-page-number="${page}"]`);
      return Math.round(slot.getBoundingClientRect().top - area.getBoundingClientRect().top - 56);
    }, page);
    if (Math.abs(delta) < 20) return;
    await browser.action('wheel').scroll({ origin: area, x: 0, y: 0, deltaX: 0, deltaY: delta, duration: 100 }).perform();
    await browser.executeAsync((done) => requestAnimationFrame(() => requestAnimationFrame(() => done())));
  }
  throw new Error(`the wheel did not bring page ${page} to the top`);
}

test('in the continuous view a note typed on one page stays on it when the reader scrolls on before committing', async () => {
  await (await browser.$('[title="Continuous"]')).click();
  await waitInPage(browser, 'six pages laid out', () => document.querySelectorAll('.rz-page-slot').length === 6);
  await wheelTo(2);
  await waitInPage(browser, 'the page box at 2', () => document.querySelector('[data-testid="status-page-box"]').value === '2');
  await store('setActiveTool', 'note');
  const at = await browser.execute(() => {
    const r = document.querySelector('[data-testid="annotation-overlay"]').getBoundingClientRect();
    return { x: Math.round(r.left + 0.5 * r.width), y: Math.round(r.top + Math.min(0.4 * r.height, 300)) };
  });
  await browser.action('pointer', { parameters: { pointerType: 'mouse' } }).move({ x: at.x, y: at.y, origin: 'viewport' }).down().up().perform();
  await waitInPage(browser, 'the note editor focused', () => document.activeElement?.closest('[data-testid="note-editor"]') !== null);
  await browser.keys('Draft X'.split(''));
  await waitInPage(browser, 'the text typed', () => document.querySelector('[data-testid="note-editor"] textarea')?.value === 'Draft X');
  // Scrolled on, the editor's page leaves: the note is committed to it.
  await wheelTo(4);
  await waitInPage(browser, 'the page box at 4', () => document.querySelector('[data-testid="status-page-box"]').value === '4');
  await waitInPage(browser, 'the editor closed', () => !document.querySelector('[data-testid="note-editor"]'));
  await wheelTo(2);
  await waitInPage(browser, 'the note drawn on page 2', () => document.querySelector('[data-testid="active-page"] [data-testid="annotation-overlay"]')?.textContent.includes('Draft X'));
  await shot('sequences-note-committed-on-its-page.png');
  const notes = await browser.execute(() => window.rovozirovStore.getState().getActiveTab().annotations.map((a) => [a.kind, a.page, a.text]));
  assert.deepEqual(notes, [['note', 2, 'Draft X']]);
  await store('setActiveTool', 'select');
  await (await browser.$('[title="Single Page"]')).click();
});

/** The encryption qpdf reads in a file: null when it has none. */
function encryptionOf(path) {
  const out = execFileSync('qpdf', ['--show-encryption', path]).toString();
  return /File is not encrypted/.test(out) ? null : /R = (\d+)/.exec(out)?.[1] ?? 'unknown';
}

test('an encrypted document turned and saved, then saved as a copy and turned again, stays encrypted in both files', async () => {
  assert.equal(encryptionOf(file('locked.pdf')), '6');
  await open('locked.pdf');
  await rotateRight(2);
  await save();
  assert.equal(encryptionOf(file('locked.pdf')), '6');
  assert.deepEqual(readBack(file('locked.pdf')), { pages: 3, rotations: [0, 90, 0], texts: names('Locked', 3) });

  app.dialogScript({ save: file('locked-copy.pdf') });
  const since = await toastCount(browser);
  await browser.keys(['Control', 'Shift', 's']);
  assert.equal(await waitForToast(browser, 'Save', since), 'Saved to new file!');
  await waitInPage(browser, 'the copy shown', () => window.rovozirovStore.getState().getActiveTab().fileName === 'locked-copy.pdf');
  await waitIdle();
  await rotateRight(1);
  await save();
  assert.equal(encryptionOf(file('locked-copy.pdf')), '6');
  assert.deepEqual(readBack(file('locked-copy.pdf')), { pages: 3, rotations: [90, 90, 0], texts: names('Locked', 3) });
  assert.deepEqual(readBack(file('locked.pdf')).rotations, [0, 90, 0], 'the first file is left as it was saved');
  await shot('sequences-encrypted-copy.png');
  await store('closeTab', (await active()).id);
});

test('in the continuous view deleting the last page scrolled to leaves the page box on the page shown', async () => {
  await open('long.pdf');
  await (await browser.$('[title="Continuous"]')).click();
  await waitInPage(browser, 'six pages laid out', () => document.querySelectorAll('.rz-page-slot').length === 6);
  await (await browser.$('[title="Last Page"]')).click();
  await waitInPage(browser, 'the page box at 6', () => document.querySelector('[data-testid="status-page-box"]').value === '6');
  await clickId('ribbon-tab-home');
  await clickId('home-delete');
  const since = await toastCount(browser);
  await clickId('confirm-ok');
  assert.equal(await waitForToast(browser, 'Page 6 deleted', since), 'Page 6 deleted (press Ctrl+S to save, or Ctrl+Z to Undo)');
  await waitIdle();
  await waitInPage(browser, 'five pages laid out', () => document.querySelectorAll('.rz-page-slot').length === 5);
  await threeFrames();
  await shot('sequences-continuous-last-deleted.png');
  const state = await viewState(5);
  assert.deepEqual([state.box, state.current, state.seen], ['5', 5, 5]);
  await browser.keys(['Control', 'z']);
  await waitInPage(browser, 'six pages again', () => document.querySelectorAll('.rz-page-slot').length === 6);
  await threeFrames();
  const undone = await viewState(6);
  assert.deepEqual([undone.box, undone.seen], [String(undone.current), undone.current]);
  await (await browser.$('[title="Single Page"]')).click();
});

test('a page turned in the window shows its search hit over the word, running down the turned page', async () => {
  await open('long.pdf');
  await rotateRight(1);
  await waitInPage(browser, 'page 1 shown turned', () => {
    const r = document.querySelector('[data-testid="active-page"]').getBoundingClientRect();
    return r.width > r.height;
  });
  await store('setSearchQuery', 'Long 1');
  const hit = await waitInPage(browser, 'the hit on the turned page', () => {
    const page = document.querySelector('[data-testid="active-page"]').getBoundingClientRect();
    const r = document.querySelector('[data-testid="active-page"] .rz-search-hit')?.getBoundingClientRect();
    return r && { x: (r.left - page.left) / page.width, y: (r.top - page.top) / page.height, width: r.width / page.width, height: r.height / page.height };
  });
  await shot('sequences-turned-hit.png');
  // The line sat at the top left of the upright page: turned a quarter
  // clockwise it runs down from the top right.
  assert.ok(hit.x > 0.8 && hit.y < 0.4 && hit.height > hit.width, JSON.stringify(hit));
  await store('setSearchQuery', '');
});

const GRID = 12;
/** Which cells of a GRID x GRID grid over a picture are mostly dark. */
function darkCells(width, height, pixel) {
  const cells = [];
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
      cells.push(dark > all / 3 ? 1 : 0);
    }
  }
  return cells;
}

/**
 * The current page as the window draws it, against poppler's picture of the
 * same page of the tab's bytes: the same shape (portrait or landscape) and
 * the same dark cells of a coarse grid. After an edit that opens the
 * document again, the earlier picture stays on screen until the new one is
 * drawn, and the drawing is at rest before that starts: so this waits until
 * the picture agrees, and fails with the last difference seen.
 */
async function assertShownAsBytesSay(what) {
  await waitIdle();
  const tab = await browser.execute(() => {
    const tab = window.rovozirovStore.getState().getActiveTab();
    let binary = '';
    for (let i = 0; i < tab.pdfBytes.length; i += 0x8000) binary += String.fromCharCode(...tab.pdfBytes.subarray(i, i + 0x8000));
    return { page: tab.currentPage, bytes: btoa(binary) };
  });
  const path = file(`shown-${what.replace(/\W+/g, '-')}.pdf`);
  writeFileSync(path, Buffer.from(tab.bytes, 'base64'));
  const raster = pageRaster(path, tab.page, 50);
  const expected = darkCells(raster.width, raster.height, (x, y) => raster.at(x / raster.width, y / raster.height));
  assert.ok(expected.some((cell) => cell === 1), `${what}: poppler's picture has its band`);
  let last = 'nothing drawn';
  try {
    await browser.waitUntil(
      async () => {
        const url = await browser.execute(() => {
          const canvas = document.querySelector('[data-testid="active-page"] [data-testid="page-canvas"] canvas');
          return canvas ? canvas.toDataURL('image/png') : null;
        });
        if (!url) return false;
        const picture = decodePng(Buffer.from(url.split(',')[1], 'base64'));
        if (picture.width > picture.height !== raster.width > raster.height) {
          last = "the page's shape";
          return false;
        }
        const drawn = darkCells(picture.width, picture.height, (x, y) => picture.pixel(x, y));
        const differing = expected.filter((cell, i) => cell !== drawn[i]).length;
        last = `${differing} of ${GRID * GRID} cells differ from poppler's picture`;
        return differing <= 4;
      },
      { timeout: 30000, interval: 250 },
    );
  } catch {
    assert.fail(`${what}: ${last}`);
  }
  await waitForDrawingAtRest(browser);
  return path;
}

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

test('turns, their undo and redo, then a delete, its undo, a save and a new opening: the page shown is always what the bytes say', async () => {
  await open('banded.pdf');
  await assertShownAsBytesSay('opened');
  await rotateRight(2);
  await assertShownAsBytesSay('page 2 turned');
  await rotateRight(2);
  await assertShownAsBytesSay('page 2 turned twice');
  await undo();
  await assertShownAsBytesSay('one turn undone');
  const { size } = await active();
  await browser.keys(['Control', 'y']);
  await waitInPage(browser, 'the turn redone', (size) => window.rovozirovStore.getState().getActiveTab().pdfBytes.length !== size, size);
  await assertShownAsBytesSay('the turn redone');
  await rotateRight(3);
  await assertShownAsBytesSay('page 3 turned');
  await deletePage(1);
  await store('setCurrentPage', 1);
  await assertShownAsBytesSay('page 1 deleted, the turned page 2 now first');
  await rotateRight(2);
  await assertShownAsBytesSay('a turn after the delete');
  await undo();
  await undo();
  await store('setCurrentPage', 2);
  await assertShownAsBytesSay('the delete undone');
  await save();
  const saved = readBack(file('banded.pdf'));
  assert.deepEqual([saved.pages, saved.rotations], [4, [0, 180, 90, 0]]);
  await shot('sequences-turns-shown-as-bytes.png');
  const { id } = await active();
  await store('closeTab', id);
  await open('banded.pdf');
  await store('setCurrentPage', 3);
  await assertShownAsBytesSay('opened again after the save');
});

test('a page whose own rotation is no quarter turn is shown after a turn as the bytes say', async () => {
  await open('askew.pdf');
  await assertShownAsBytesSay('opened');
  await rotateRight(1);
  await waitInPage(browser, 'the page shown as read from the turned bytes', () => {
    const canvas = document.querySelector('[data-testid="active-page"] [data-testid="page-canvas"] canvas');
    return canvas && canvas.height > canvas.width;
  });
  await assertShownAsBytesSay('turned');
});
