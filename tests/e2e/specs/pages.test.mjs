// Page edits of open documents and pages moved between them, in the real
// window: each edit is saved with Ctrl+S and the file read back by poppler
// and qpdf; undo must bring back the version before. Marks are added through
// the store, as the viewer's tools add them.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { outDir, removeDir } from '../support/app.mjs';
import {
  checkedPageCount,
  clickId as clickTestId,
  startDocumentWindow,
  dialogText,
  pixelAt,
  screenshot,
  toastCount,
  waitForToast,
  waitInPage,
  activateTab,
  waitIdle as waitUntilIdle,
} from '../support/documents.mjs';
import { loopedPageTreePdf, placedTextPdf, textPdf } from '../support/pdf.mjs';

let app;
let browser;
let work;
const file = (name) => join(work, name);
const names = (prefix, count) => Array.from({ length: count }, (_, i) => `${prefix} ${i + 1}`);

const RED = '#FF0000';
const GREEN = '#00FF00';
const BLUE = '#0000FF';
const RGB = { [RED]: [255, 0, 0], [GREEN]: [0, 255, 0], [BLUE]: [0, 0, 255] };
// Every mark sits in the lower half of its page, away from the page's text.
const MARK_AT = { fx: 0.3, fy: 0.65 };

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'rovozirov-e2e-pages-'));
  writeFileSync(file('one.pdf'), textPdf(['Only page']));
  writeFileSync(file('four.pdf'), textPdf(names('Four', 4)));
  writeFileSync(file('five.pdf'), textPdf(names('Five', 5)));
  writeFileSync(file('quad.pdf'), textPdf(names('Quad', 4)));
  writeFileSync(file('two.pdf'), textPdf(names('Two', 2)));
  writeFileSync(file('three.pdf'), textPdf(names('Three', 3)));
  writeFileSync(file('tri.pdf'), textPdf(names('Tri', 3)));
  writeFileSync(
    file('secret.pdf'),
    placedTextPdf([
      [
        { text: 'SECRETWORD', x: 72, y: 700 },
        { text: 'KEEPME', x: 400, y: 100 },
      ],
    ]),
  );
  writeFileSync(file('source.pdf'), textPdf(names('Source', 3)));
  writeFileSync(file('target.pdf'), textPdf(names('Target', 2)));
  writeFileSync(file('loop.pdf'), loopedPageTreePdf('Looped target'));
  writeFileSync(file('turns.pdf'), textPdf(names('Turn', 3)));
  app = await startDocumentWindow();
  browser = app.browser;
});

after(async () => {
  await app?.close();
  removeDir(work);
});

const clickId = (id) => clickTestId(browser, id);
const shot = (name) => screenshot(browser, join(outDir, name));

/** What the store holds of the active document. */
const active = () =>
  browser.execute(() => {
    const tab = window.rovozirovStore.getState().getActiveTab();
    return {
      id: tab.id,
      name: tab.fileName,
      numPages: tab.numPages,
      currentPage: tab.currentPage,
      size: tab.pdfBytes.length,
      marks: tab.annotations.map((m) => [m.id, m.page]),
    };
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

/** One mark per page listed, coloured as given. */
function mark(marks) {
  return browser.execute((marks, at) => {
    const state = window.rovozirovStore.getState();
    state.addAnnotations(
      marks.map(([id, page, color]) => ({
        id,
        page,
        kind: 'highlight',
        x: at.fx - 0.1,
        y: at.fy - 0.05,
        width: 0.2,
        height: 0.1,
        color,
        opacity: 1,
      })),
    );
  }, marks, MARK_AT);
}

const setPage = (page) => browser.execute((p) => window.rovozirovStore.getState().setCurrentPage(p), page);

async function menuItem(opener, item) {
  await clickId(opener);
  await clickId(item);
}

/** Ctrl+Z, then Ctrl+Y: the version before comes back, and the edit again. */
async function undoRedo(before, after) {
  await browser.keys(['Control', 'z']);
  await waitInPage(browser, 'the version before', (size) => window.rovozirovStore.getState().getActiveTab().pdfBytes.length === size, before.size);
  const undone = await active();
  assert.deepEqual([undone.numPages, undone.marks], [before.numPages, before.marks]);
  await browser.keys(['Control', 'y']);
  await waitInPage(browser, 'the edit again', (size) => window.rovozirovStore.getState().getActiveTab().pdfBytes.length === size, after.size);
  assert.deepEqual((await active()).marks, after.marks);
}

async function save() {
  const since = await toastCount(browser);
  await browser.keys(['Control', 's']);
  assert.equal(await waitForToast(browser, 'Changes saved', since), 'Changes saved successfully!');
  await waitIdle();
}

/** The text of each page of a saved file, by poppler. */
function pageTexts(path) {
  return execFileSync('pdftotext', ['-layout', path, '-'])
    .toString()
    .split('\f')
    .slice(0, -1)
    .map((text) => text.trim());
}

function assertMark(path, page, color) {
  const [r, g, b] = pixelAt(path, page, MARK_AT.fx, MARK_AT.fy);
  const expected = color ? RGB[color] : [255, 255, 255];
  assert.ok(
    Math.abs(r - expected[0]) < 40 && Math.abs(g - expected[1]) < 40 && Math.abs(b - expected[2]) < 40,
    `page ${page} of ${path}: expected ${expected}, found ${[r, g, b]}`,
  );
}

test('deleting on a one-page document does nothing and asks nothing', async () => {
  const id = await open('one.pdf');
  await clickId('ribbon-tab-home');
  assert.equal(await (await browser.$('[data-testid="home-delete"]')).isEnabled(), false);
  await browser.execute((id) => window.rovozirovPages.deletePage(id, 1), id);
  assert.equal(await browser.execute(() => window.rovozirovStore.getState().dialog), null);
  assert.equal((await active()).numPages, 1);
});

test('deleting page 2 of 4 drops its marks and renumbers the later ones; deleting the last page makes the new last current', async () => {
  await open('four.pdf');
  await mark([
    ['p2', 2, RED],
    ['p3', 3, GREEN],
    ['p4', 4, BLUE],
  ]);
  await setPage(2);
  const before = await active();
  await clickId('home-delete');
  await (await browser.$('[data-testid="confirm-dialog"]')).waitForDisplayed({ timeout: 30000 });
  assert.match(await dialogText(browser), /Delete Page 2\?.*Are you sure you want to delete page 2 from "four\.pdf"\? You can still undo this with Ctrl\+Z before saving\./s);
  await shot('pages-delete-question.png');
  const since = await toastCount(browser);
  await clickId('confirm-ok');
  assert.equal(await waitForToast(browser, 'Page 2 deleted', since), 'Page 2 deleted (press Ctrl+S to save, or Ctrl+Z to Undo)');
  const after = await active();
  assert.deepEqual([after.numPages, after.currentPage, after.marks], [3, 2, [['p3', 2], ['p4', 3]]]);
  await undoRedo(before, after);

  await setPage(3);
  await clickId('home-delete');
  await clickId('confirm-ok');
  await waitInPage(browser, 'two pages left', () => window.rovozirovStore.getState().getActiveTab().numPages === 2);
  assert.deepEqual((await active()).currentPage, 2);
  await save();
  assert.equal(checkedPageCount(file('four.pdf')), 2);
  assert.deepEqual(pageTexts(file('four.pdf')), ['Four 1', 'Four 3']);
  assertMark(file('four.pdf'), 1, null);
  assertMark(file('four.pdf'), 2, GREEN);
});

test('a blank page after page 3 of 5 becomes current and moves the marks of pages 4 and 5 down', async () => {
  await open('five.pdf');
  await mark([
    ['p4', 4, RED],
    ['p5', 5, BLUE],
  ]);
  await setPage(3);
  const before = await active();
  await clickId('ribbon-tab-page');
  const since = await toastCount(browser);
  await menuItem('page-insert', 'menu-pageInsert-blank');
  assert.equal(await waitForToast(browser, 'Blank page', since), 'Blank page inserted after page 3 (press Ctrl+S to save)');
  const after = await active();
  assert.deepEqual([after.numPages, after.currentPage, after.marks], [6, 4, [['p4', 5], ['p5', 6]]]);
  await undoRedo(before, after);
  await save();
  assert.equal(checkedPageCount(file('five.pdf')), 6);
  assert.deepEqual(pageTexts(file('five.pdf')), ['Five 1', 'Five 2', 'Five 3', '', 'Five 4', 'Five 5']);
  assertMark(file('five.pdf'), 5, RED);
  assertMark(file('five.pdf'), 6, BLUE);
});

test('two files of 2 and 3 pages go in after page 2 of 4, one after the other', async () => {
  await open('quad.pdf');
  await mark([
    ['p3', 3, RED],
    ['p4', 4, GREEN],
  ]);
  await setPage(2);
  const before = await active();
  await clickId('ribbon-tab-home');
  app.dialogScript({ open: [file('two.pdf'), file('three.pdf')] });
  const since = await toastCount(browser);
  await menuItem('home-insert', 'menu-insert-file');
  assert.equal(await waitForToast(browser, 'Inserted', since), 'Inserted 5 page(s) from 2 PDF file(s) (press Ctrl+S to save)');
  const after = await active();
  assert.deepEqual([after.numPages, after.currentPage, after.marks], [9, 3, [['p3', 8], ['p4', 9]]]);
  await undoRedo(before, after);
  await save();
  assert.deepEqual(pageTexts(file('quad.pdf')), ['Quad 1', 'Quad 2', 'Two 1', 'Two 2', 'Three 1', 'Three 2', 'Three 3', 'Quad 3', 'Quad 4']);
  assertMark(file('quad.pdf'), 8, RED);
  assertMark(file('quad.pdf'), 9, GREEN);
  assertMark(file('quad.pdf'), 3, null);
});

test('an order that lists a page twice gives one page more, the marks on its first place', async () => {
  const id = await open('tri.pdf');
  await mark([['p2', 2, BLUE]]);
  const before = await active();
  const since = await toastCount(browser);
  await browser.execute((id) => window.rovozirovPages.reorderPages(id, [2, 1, 2, 3], 1), id);
  assert.equal(await waitForToast(browser, 'Page moved', since), 'Page moved to position 1 in "tri.pdf" (press Ctrl+S to save)');
  const after = await active();
  assert.deepEqual([after.numPages, after.currentPage, after.marks], [4, 1, [['p2', 1]]]);
  await undoRedo(before, after);
  await save();
  assert.deepEqual(pageTexts(file('tri.pdf')), ['Tri 2', 'Tri 1', 'Tri 2', 'Tri 3']);
  assertMark(file('tri.pdf'), 1, BLUE);
  assertMark(file('tri.pdf'), 3, null);
});

test('a redaction box turns with its page: after a rotation the saved file no longer holds the word', async () => {
  await open('secret.pdf');
  // SECRETWORD is set at 24 points from (72, 700) on a 612 x 792 page.
  await browser.execute(() =>
    window.rovozirovStore.getState().addAnnotation({
      id: 'secret',
      page: 1,
      kind: 'redact',
      x: 0.1,
      y: 0.08,
      width: 0.35,
      height: 0.06,
      color: '#000000',
    }),
  );
  const before = await active();
  await clickId('ribbon-tab-home');
  const since = await toastCount(browser);
  await menuItem('home-rotate', 'menu-rotate-right');
  assert.equal(await waitForToast(browser, 'Page 1 rotated', since), 'Page 1 rotated 90° (press Ctrl+S to save)');
  const turned = await browser.execute(() => window.rovozirovStore.getState().getActiveTab().annotations[0]);
  // The box turned clockwise with the page: x' = 1 - y - h, y' = x.
  assert.ok(Math.abs(turned.x - 0.86) < 1e-9 && Math.abs(turned.y - 0.1) < 1e-9, JSON.stringify(turned));
  assert.ok(Math.abs(turned.width - 0.06) < 1e-9 && Math.abs(turned.height - 0.35) < 1e-9);
  await undoRedo(before, await active());
  await save();
  const text = execFileSync('pdftotext', [file('secret.pdf'), '-']).toString();
  assert.equal(text.includes('SECRETWORD'), false, text);
  assert.equal(text.includes('KEEPME'), true, text);
  assert.match(execFileSync('pdfinfo', [file('secret.pdf')]).toString(), /Page rot:\s+90/);
});

/** The rotation of each page of a file, by poppler. */
function rotationsOf(path) {
  const info = execFileSync('pdfinfo', ['-f', '1', '-l', '999', path]).toString();
  return [...info.matchAll(/^Page\s+\d+ rot:\s+(\d+)/gm)].map((m) => Number(m[1]));
}

/** The file with every stream decoded, as qpdf writes it. */
function decodedText(path) {
  const out = file('decoded.pdf');
  try {
    execFileSync('qpdf', ['--qdf', '--object-streams=disable', path, out], { stdio: 'pipe' });
  } catch (error) {
    if (error.status !== 3) throw error;
  }
  return readFileSync(out).toString('latin1');
}

const revisionOf = () => browser.execute(() => window.rovozirovStore.getState().getActiveTab().revision);
const startsWithBytes = (bytes, prefix) => bytes.length >= prefix.length && bytes.subarray(0, prefix.length).equals(prefix);

test('turned pages are saved as updates of the file, without reopening it; a deleted page is in no revision', async () => {
  const original = readFileSync(file('turns.pdf'));
  await open('turns.pdf');
  await clickId('ribbon-tab-home');
  let since = await toastCount(browser);
  await menuItem('home-rotate', 'menu-rotate-right');
  await waitForToast(browser, 'Page 1 rotated', since);
  const revision = await revisionOf();
  await save();
  // The file holds what the tab shows: nothing is read or drawn again.
  assert.equal(await revisionOf(), revision);
  const once = readFileSync(file('turns.pdf'));
  assert.ok(startsWithBytes(once, original) && once.length - original.length < 2048, `${original.length} -> ${once.length}`);
  assert.equal(checkedPageCount(file('turns.pdf')), 3);
  assert.deepEqual(rotationsOf(file('turns.pdf')), [90, 0, 0]);
  assert.deepEqual(pageTexts(file('turns.pdf')), names('Turn', 3));

  // Two turns of page 2 and an undo: the save is an update of the saved file.
  await setPage(2);
  for (const _ of [1, 2]) {
    since = await toastCount(browser);
    await menuItem('home-rotate', 'menu-rotate-right');
    await waitForToast(browser, 'Page 2 rotated', since);
    await waitIdle();
  }
  const twice = await active();
  await browser.keys(['Control', 'z']);
  await waitInPage(browser, 'one turn undone', (size) => window.rovozirovStore.getState().getActiveTab().pdfBytes.length < size, twice.size);
  await save();
  const again = readFileSync(file('turns.pdf'));
  assert.ok(startsWithBytes(again, once));
  assert.equal(checkedPageCount(file('turns.pdf')), 3);
  assert.deepEqual(rotationsOf(file('turns.pdf')), [90, 90, 0]);

  // Deleting a page writes the file whole: the page is in no revision.
  await setPage(3);
  await clickId('home-delete');
  await clickId('confirm-ok');
  await waitInPage(browser, 'two pages left', () => window.rovozirovStore.getState().getActiveTab().numPages === 2);
  await waitIdle();
  await save();
  const whole = readFileSync(file('turns.pdf'));
  assert.equal(whole.toString('latin1').split('%%EOF').length - 1, 1);
  assert.equal(checkedPageCount(file('turns.pdf')), 2);
  assert.deepEqual(pageTexts(file('turns.pdf')), ['Turn 1', 'Turn 2']);
  assert.equal(decodedText(file('turns.pdf')).includes('Turn 3'), false);
  assert.deepEqual(rotationsOf(file('turns.pdf')), [90, 90]);

  // Opened again, the viewer shows the pages as saved, and they take more turns.
  const id = (await active()).id;
  await browser.execute((id) => window.rovozirovStore.getState().closeTab(id), id);
  await open('turns.pdf');
  await waitInPage(browser, 'the saved pages counted', () => window.rovozirovStore.getState().getActiveTab().numPages === 2);
  await shot('pages-turned-reopened.png');
  since = await toastCount(browser);
  await menuItem('home-rotate', 'menu-rotate-right');
  await waitForToast(browser, 'Page 1 rotated', since);
  await save();
  assert.ok(startsWithBytes(readFileSync(file('turns.pdf')), whole));
  assert.deepEqual(rotationsOf(file('turns.pdf')), [180, 90]);
  assert.equal(checkedPageCount(file('turns.pdf')), 2);
});

test('a page moved to another document takes its mark along and leaves the source without it', async () => {
  const source = await open('source.pdf');
  await mark([['moving', 2, RED]]);
  const target = await open('target.pdf');
  await activate('source.pdf');
  const since = await toastCount(browser);
  await browser.execute((s, t) => window.rovozirovPages.transferPage(s, 2, t, { mode: 'insert', page: 1 }), source, target);
  assert.equal(await waitForToast(browser, 'Page 2', since), 'Page 2 moved to position 1 in "target.pdf" (press Ctrl+S to save)');
  const moved = await active();
  assert.equal(moved.name, 'target.pdf');
  assert.deepEqual([moved.numPages, moved.currentPage, moved.marks.map(([, page]) => page)], [3, 1, [1]]);
  await shot('pages-after-transfer.png');
  await save();
  assert.deepEqual(pageTexts(file('target.pdf')), ['Source 2', 'Target 1', 'Target 2']);
  assertMark(file('target.pdf'), 1, RED);

  await activate('source.pdf');
  assert.deepEqual((await active()).marks, []);
  await save();
  assert.deepEqual(pageTexts(file('source.pdf')), ['Source 1', 'Source 3']);
  for (const page of [1, 2]) assertMark(file('source.pdf'), page, null);
});

test('a target whose page tree loops takes the copied page as it is, its own page kept as text', async () => {
  // The loader walks such a tree once and drops the loop, so the copy needs no
  // picture pages (the window's repair for files the engine refuses is in the
  // unit tests of the transfer).
  const source = await browser.execute(() => window.rovozirovStore.getState().tabs.find((t) => t.fileName === 'source.pdf').id);
  const target = await open('loop.pdf');
  await browser.execute(() => {
    window.__busy = [];
    window.rovozirovStore.subscribe((s) => s.busyMessage && s.busyMessage !== window.__busy.at(-1) && window.__busy.push(s.busyMessage));
  });
  const since = await toastCount(browser);
  await browser.execute((s, t) => window.rovozirovPages.transferPage(s, 1, t, { mode: 'insert', page: 999999, copyOnly: true }), source, target);
  assert.equal(await waitForToast(browser, 'Page 1', since), 'Page 1 duplicated to position 2 in "loop.pdf" (source kept)');
  assert.deepEqual(await browser.execute(() => window.__busy), ['Duplicating page 1 to loop.pdf...']);
  const sourceTab = await browser.execute((id) => window.rovozirovStore.getState().tabs.find((t) => t.id === id).isDirty, source);
  assert.equal(sourceTab, false);
  await save();
  assert.equal(checkedPageCount(file('loop.pdf')), 2);
  assert.deepEqual(pageTexts(file('loop.pdf')), ['Looped target', 'Source 1']);
});
