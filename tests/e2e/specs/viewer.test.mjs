// The viewer as the user meets it: the start screen, the layouts and zoom,
// search hits, the scanned-document notice, marking a page up and saving the
// marks into the file, moving and deleting marks, notes, the date stamp,
// retyping page text, and the presentation. One window for all of it, started
// in a time zone whose date differs from UTC's.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { outDir, removeDir, startApp } from '../support/app.mjs';
import { checkedPageCount, recordToasts, toastCount, waitForToast, waitInPage } from '../support/documents.mjs';
import { bandedPdf, near, pageRaster, threeBandPdf } from '../support/viewerPdfs.mjs';

// Ten hours either side of UTC: one of the two differs from UTC's date at any hour.
const utcHour = new Date().getUTCHours();
const timeZone = utcHour >= 12 ? 'Etc/GMT-14' : 'Etc/GMT+12';

let app;
let browser;
let work;
const file = (name) => join(work, name);

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'rovozirov-e2e-viewer-'));
  writeFileSync(file('three.pdf'), threeBandPdf());
  writeFileSync(file('scan.pdf'), bandedPdf([{ band: [0.2, 0.3] }, { band: [0.4, 0.5] }]));
  app = await startApp({ env: { TZ: timeZone } });
  browser = app.browser;
  await browser.setTimeout({ script: 120000 });
  await (await browser.$('[data-testid="start-screen"]')).waitForDisplayed({ timeout: 30000 });
  await recordToasts(browser);
});

after(async () => {
  await app?.close();
  removeDir(work);
});

const shot = (name) => browser.saveScreenshot(join(outDir, name));
const state = (fn, ...args) => browser.execute(fn, ...args);
const tab = () => state(() => {
  const t = window.rovozirovStore.getState().getActiveTab();
  return t && { currentPage: t.currentPage, numPages: t.numPages, annotations: t.annotations, historyIndex: t.historyIndex, isDirty: t.isDirty, fileName: t.fileName };
});
const store = (method, ...args) => state((m, a) => window.rovozirovStore.getState()[m](...a), method, args);
const click = async (selector) => (await browser.$(selector)).click();
const byTitle = (title) => `[title="${title}"]`;

async function pressKeys(...keys) {
  await browser.keys(keys);
}

/** Waits until the active page shows a picture; answers its pixel (r, g, b) at fractions of the page. */
async function activePixel(fx, fy) {
  return waitInPage(
    browser,
    'the active page picture',
    (fx, fy) => {
      const canvas = document.querySelector('[data-testid="page-canvas"] canvas');
      if (!canvas || canvas.width === 0) return null;
      const d = canvas.getContext('2d').getImageData(Math.floor(fx * canvas.width), Math.floor(fy * canvas.height), 1, 1).data;
      return [d[0], d[1], d[2]];
    },
    fx,
    fy,
  );
}

/** Waits until the active page's picture is page `page` of the test document (its band is black). */
async function waitForPagePicture(page) {
  const bandMiddle = { 1: 0.11, 2: 0.33, 3: 0.48 }[page];
  await browser.waitUntil(
    async () => {
      const current = (await tab())?.currentPage;
      const [r] = await activePixel(0.5, bandMiddle);
      const [above] = await activePixel(0.5, bandMiddle - 0.1);
      return current === page && r < 40 && above > 200;
    },
    { timeout: 30000, timeoutMsg: `page ${page} was not shown` },
  );
}

/** Viewport coordinates of a point of the active page given in page fractions. */
async function pagePoint(fx, fy) {
  const rect = await state(() => {
    const r = document.querySelector('[data-testid="annotation-overlay"]').getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
  return { x: Math.round(rect.left + fx * rect.width), y: Math.round(rect.top + fy * rect.height) };
}

async function pointerGesture(points) {
  const [first, ...rest] = await Promise.all(points.map(([fx, fy]) => pagePoint(fx, fy)));
  let action = browser.action('pointer', { parameters: { pointerType: 'mouse' } }).move({ x: first.x, y: first.y, origin: 'viewport' }).down();
  for (const p of rest) action = action.move({ x: p.x, y: p.y, origin: 'viewport', duration: 10 });
  await action.up().perform();
}

const drag = (from, to, steps = 5) =>
  pointerGesture(Array.from({ length: steps + 1 }, (_, i) => [from[0] + ((to[0] - from[0]) * i) / steps, from[1] + ((to[1] - from[1]) * i) / steps]));

const pressAt = (fx, fy) => pointerGesture([[fx, fy]]);

async function useTool(tool) {
  await store('setActiveTool', tool);
}

/**
 * Clicks the first element matching `selector`, found afresh when the one
 * found was replaced before the click landed (the page's blocks are made
 * again each time the document is reopened, as after a save).
 */
async function clickFresh(selector) {
  await browser.waitUntil(
    async () => {
      try {
        const element = await browser.$(selector);
        if (!(await element.isExisting())) return false;
        await element.click();
        return true;
      } catch (error) {
        if (/stale/i.test(String(error))) return false;
        throw error;
      }
    },
    { timeout: 30000, timeoutMsg: `nothing to click at ${selector}` },
  );
}

test('the start screen offers its four starts, and Open PDF shows page 1, then Next Page page 2', async () => {
  const labels = await state(() => [...document.querySelectorAll('.rz-start-card')].map((b) => b.textContent.trim()));
  assert.deepEqual(labels, ['Open PDF', 'New Blank PDF', 'Merge PDFs', 'Images → PDF']);
  await waitInPage(browser, 'the icon loaded', () => document.querySelector('.rz-start-icon')?.complete);
  await browser.executeAsync((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
  await shot('viewer-start-screen.png');
  app.dialogScript({ open: [file('three.pdf')] });
  await (await browser.$('button=Open PDF')).click();
  await waitForPagePicture(1);
  await shot('viewer-single.png');
  await click(byTitle('Next Page'));
  await waitForPagePicture(2);
});

test('the continuous view lays out every page and brings the page it goes to into view', async () => {
  await click(byTitle('Continuous'));
  await waitInPage(browser, 'three pages laid out', () => document.querySelectorAll('.rz-page-slot').length === 3);
  const titles = await state(() => [...document.querySelectorAll('.rz-page-passive')].map((p) => p.title));
  assert.deepEqual(titles, ['Click to activate & edit Page 1', 'Click to activate & edit Page 3']);
  await click(byTitle('Next Page'));
  await waitInPage(browser, 'page 3 scrolled into view', () => {
    const area = document.querySelector('[data-testid="viewer-scroll"]').getBoundingClientRect();
    const page = document.querySelector('.rz-page-slot[data-page-number="3"]').getBoundingClientRect();
    return page.top >= area.top - 1 && page.top < area.bottom - 100;
  });
  await waitForPagePicture(3);
  await shot('viewer-continuous.png');
});

test('facing pages on page 2 shows pages 1 and 2', async () => {
  await click(byTitle('Previous Page'));
  await click(byTitle('Facing Pages'));
  await waitInPage(browser, 'pages 1 and 2 side by side', () => {
    const shown = [...document.querySelectorAll('.rz-page-slot')].map((s) => s.dataset.pageNumber).join(',');
    return shown === '1,2' && document.querySelectorAll('[data-rendered]').length === 2;
  });
  await waitForPagePicture(2);
  await shot('viewer-facing.png');
  await click(byTitle('Single Page'));
});

test('zoom keys step from 115 % to 130 % and back to 100 %', async () => {
  const zoomText = () => state(() => document.querySelector('[data-testid="status-zoom"]').textContent.trim());
  assert.equal(await zoomText(), '115%');
  await pressKeys('Control', '=');
  await browser.waitUntil(async () => (await zoomText()) === '130%', { timeout: 10000, timeoutMsg: 'no 130%' });
  await pressKeys('Control', '0');
  await browser.waitUntil(async () => (await zoomText()) === '100%', { timeout: 10000, timeoutMsg: 'no 100%' });
});

test('a search query marks its hits on the page and counts them', async () => {
  await store('setCurrentPage', 3);
  await store('setSearchQuery', 'gamma');
  await waitInPage(browser, 'the search pill', () => document.querySelector('[data-testid="search-pill"]')?.textContent === 'Matches on page 3: 1');
  assert.equal(await state(() => document.querySelectorAll('.rz-search-hit').length), 1);
  await store('setSearchQuery', '');
  await waitInPage(browser, 'the pill gone', () => !document.querySelector('[data-testid="search-pill"]'));
});

test('a document without text suggests OCR until told "Later", also after switching tabs', async () => {
  app.dialogScript({ open: [file('scan.pdf')] });
  await pressKeys('Control', 'o');
  await (await browser.$('[data-testid="scanned-banner"]')).waitForDisplayed({ timeout: 30000 });
  await shot('viewer-scanned-banner.png');
  await (await browser.$('button=Later')).click();
  await waitInPage(browser, 'the banner gone', () => !document.querySelector('[data-testid="scanned-banner"]'));
  await click('[data-tab-name="three.pdf"]');
  await waitForPagePicture(3);
  await click('[data-tab-name="scan.pdf"]');
  await waitInPage(browser, 'the scanned document shown', () => window.rovozirovStore.getState().getActiveTab()?.fileName === 'scan.pdf' && document.querySelector('[data-rendered]'));
  // The opening pass runs its test after the first picture; the banner would show by the time it ends.
  await waitInPage(browser, 'the scanned test over', () => document.querySelector('[data-testid="viewer-scroll"][data-scanned-checked]'));
  assert.equal(await state(() => !!document.querySelector('[data-testid="scanned-banner"]')), false);
  await click('[data-tab-name="three.pdf"]');
  await waitForPagePicture(3);
});

test('a rectangle, a highlight and an ink line drawn on page 2 are in the saved file', async () => {
  // Small enough for the whole page to fit the window, so every point can be pointed at.
  await store('setZoom', 0.8);
  await store('setCurrentPage', 2);
  await waitForPagePicture(2);
  await useTool('rect');
  await drag([0.2, 0.6], [0.6, 0.8]);
  await useTool('highlight');
  await drag([0.1, 0.2], [0.5, 0.26]);
  await useTool('ink');
  await pointerGesture([[0.7, 0.1], [0.75, 0.15], [0.8, 0.12], [0.9, 0.2]]);
  const marks = (await tab()).annotations;
  assert.deepEqual(marks.map((m) => m.kind), ['rect', 'highlight', 'ink']);
  const end = marks[2].points.at(-1);
  assert.ok(Math.abs(end.x - 0.9) < 0.01 && Math.abs(end.y - 0.2) < 0.01, `the stroke ends where the button came up: ${JSON.stringify(end)}`);
  assert.ok(marks.every((m) => m.page === 2));
  const rect = marks[0];
  assert.ok(Math.abs(rect.x - 0.2) < 0.01 && Math.abs(rect.y - 0.6) < 0.01 && Math.abs(rect.width - 0.4) < 0.01 && Math.abs(rect.height - 0.2) < 0.01, JSON.stringify(rect));
  await shot('viewer-marks.png');

  const since = await toastCount(browser);
  await pressKeys('Control', 's');
  await waitForToast(browser, 'Changes saved successfully!', since);
  assert.equal(checkedPageCount(file('three.pdf')), 3);

  const orange = near('#FF6B1A', 60);
  const page2 = pageRaster(file('three.pdf'), 2);
  for (const [fx, fy] of [[0.4, 0.6], [0.4, 0.8], [0.2, 0.7], [0.6, 0.7]]) {
    const edge = { x: fx - 0.01, y: fy - 0.01, width: 0.02, height: 0.02 };
    assert.ok(page2.count(orange, edge) > 0, `no orange edge at ${fx}, ${fy}`);
  }
  assert.equal(page2.count(orange, { x: 0.23, y: 0.63, width: 0.34, height: 0.14 }), 0, 'orange inside the rectangle');
  for (const page of [1, 3]) assert.equal(pageRaster(file('three.pdf'), page).count(orange), 0, `orange on page ${page}`);
  // Highlighter yellow over white, translucent: yellow, not white, not opaque over the black band.
  const [r, g, b] = page2.at(0.3, 0.23);
  assert.ok(r > 200 && g > 200 && b < 200, `highlight ${[r, g, b]}`);
  assert.ok(page2.count(near('#EF4444', 70), { x: 0.68, y: 0.08, width: 0.24, height: 0.14 }) > 0, 'no ink line');
});

test('moving a mark with a 30-step drag is one undo step; a key nudges it and Delete removes it', async () => {
  await useTool('rect');
  await drag([0.1, 0.1], [0.3, 0.2]);
  await useTool('select');
  const [before] = (await tab()).annotations;
  await drag([0.2, 0.15], [0.4, 0.35], 30);
  const [moved] = (await tab()).annotations;
  assert.ok(Math.abs(moved.x - (before.x + 0.2)) < 0.01 && Math.abs(moved.y - (before.y + 0.2)) < 0.01, JSON.stringify(moved));
  await pressKeys('Control', 'z');
  await waitInPage(browser, 'the mark back in its place', (x, y) => {
    const [m] = window.rovozirovStore.getState().getActiveTab().annotations;
    return m && m.x === x && m.y === y;
  }, before.x, before.y);

  await store('setSelectedAnnotationId', before.id);
  await state(() => document.activeElement?.blur());
  await pressKeys('ArrowRight');
  await waitInPage(browser, 'a nudge', (x) => Math.abs(window.rovozirovStore.getState().getActiveTab().annotations[0].x - (x + 0.0025)) < 1e-9, before.x);
  await pressKeys('Delete');
  await waitInPage(browser, 'the mark gone', () => window.rovozirovStore.getState().getActiveTab().annotations.length === 0);
});

const waitForEditorFocus = () =>
  waitInPage(browser, 'the note editor focused', () => document.activeElement?.closest('[data-testid="note-editor"]') !== null);

test('a note committed with Ctrl+Enter is added; one of only spaces is not', async () => {
  await useTool('note');
  await pressAt(0.5, 0.4);
  await waitForEditorFocus();
  await browser.keys('Remember this'.split(''));
  await pressKeys('Control', 'Enter');
  await waitInPage(browser, 'the note', () => window.rovozirovStore.getState().getActiveTab().annotations.some((a) => a.kind === 'note' && a.text === 'Remember this'));
  const count = (await tab()).annotations.length;
  await pressAt(0.5, 0.7);
  await waitForEditorFocus();
  await browser.keys(['   ']);
  await pressKeys('Control', 'Enter');
  await waitInPage(browser, 'the editor closed', () => !document.querySelector('[data-testid="note-editor"]'));
  assert.equal((await tab()).annotations.length, count);
});

test('the date tool writes the local date', async () => {
  const offset = await state(() => new Date().getTimezoneOffset());
  assert.equal(offset, timeZone === 'Etc/GMT-14' ? -840 : 720, 'the window runs in the chosen time zone');
  await useTool('date');
  await pressAt(0.3, 0.85);
  const date = (await tab()).annotations.at(-1);
  const local = new Intl.DateTimeFormat('en-CA', { timeZone, year: 'numeric', month: '2-digit', day: '2-digit' }).format(new Date());
  const utc = new Date().toISOString().slice(0, 10);
  assert.equal(date.kind, 'date');
  assert.equal(date.text, local);
  assert.notEqual(date.text, utc);
});

test('retyping the page text replaces it in the saved file; a block pressed and left changes nothing', async () => {
  await store('setCurrentPage', 1);
  await waitForPagePicture(1);
  await useTool('text');
  const firstBlockBox = () => {
    const block = document.querySelector('[data-testid="text-block"]');
    return block ? `${block.style.left} ${block.style.top} ${block.style.width} ${block.style.height}` : null;
  };
  const original = await waitInPage(browser, 'the page text blocks', firstBlockBox);
  await clickFresh('[data-testid="text-block"]');
  const field = await browser.$('.rz-inplace-text');
  await field.waitForDisplayed({ timeout: 10000 });
  await waitInPage(browser, 'the caret in the text', () => document.activeElement?.classList.contains('rz-inplace-text'));
  await pressKeys('Control', 'a');
  await browser.keys('Omega replaced'.split(''));
  await shot('viewer-text-edit-bar.png');
  await (await browser.$('button=Finish Editing')).click();
  const since = await toastCount(browser);
  await pressKeys('Control', 's');
  await waitForToast(browser, 'Changes saved successfully!', since);
  const text = execFileSync('pdftotext', ['-f', '1', '-l', '1', file('three.pdf'), '-']).toString();
  assert.match(text, /Omega replaced/);
  assert.doesNotMatch(text, /Alpha original/);

  // The saved bytes are shown again: the blocks are those of the reopened
  // document, whose first line is the retyped one. Until they are built the
  // old document's blocks may still stand, and a press on one that goes
  // while the press is on its way lands on the bare page.
  await useTool('text');
  await waitInPage(
    browser,
    "the saved document's text blocks",
    (original) => {
      const block = document.querySelector('[data-testid="text-block"]');
      const box = block && `${block.style.left} ${block.style.top} ${block.style.width} ${block.style.height}`;
      return window.rovozirovRendering?.pending === 0 && document.querySelector('[data-testid="active-page"] [data-rendered]') && box && box !== original;
    },
    original,
  );
  await clickFresh('[data-testid="text-block"]');
  await (await browser.$('.rz-inplace-text')).waitForDisplayed({ timeout: 10000 });
  await pressKeys('Escape');
  await waitInPage(browser, 'the block dropped', () => !document.querySelector('.rz-inplace-text'));
  const after = await tab();
  assert.deepEqual(after.annotations, []);
  assert.equal(after.isDirty, false);
  const before = await toastCount(browser);
  await pressKeys('Control', 's');
  await waitForToast(browser, 'No new changes to save.', before);
  await useTool('select');
});

test('the presentation shows the page with its marks, turns pages and leaves with Escape or F11', async () => {
  await store('setCurrentPage', 1);
  await store('addAnnotation', { id: 'shown-mark', page: 1, kind: 'rect', x: 0.3, y: 0.5, width: 0.4, height: 0.2, color: '#FF6B1A', opacity: 1, strokeWidth: 2.5 });
  const presented = () => state(() => document.querySelector('[data-presentation="true"]') !== null);
  const presentedPixel = (fx, fy) =>
    state((fx, fy) => {
      const canvas = document.querySelector('[data-testid="presentation-page"] canvas');
      if (!canvas || canvas.width === 0) return null;
      const d = canvas.getContext('2d').getImageData(Math.floor(fx * canvas.width), Math.floor(fy * canvas.height), 1, 1).data;
      return [d[0], d[1], d[2]];
    }, fx, fy);
  await pressKeys('F11');
  await browser.waitUntil(presented, { timeout: 10000, timeoutMsg: 'no presentation' });
  // The rectangle's top edge crosses the middle of the page at half its height.
  await browser.waitUntil(async () => {
    for (let i = -6; i <= 6; i++) {
      const rgb = await presentedPixel(0.5, 0.5 + i * 0.002);
      if (rgb && near('#FF6B1A', 60)(rgb)) return true;
    }
    return false;
  }, { timeout: 30000, timeoutMsg: 'the mark is not drawn in the presentation' });
  await shot('viewer-presentation.png');

  const page = async () => (await tab()).currentPage;
  const waitPage = (n) => browser.waitUntil(async () => (await page()) === n, { timeout: 10000, timeoutMsg: `not on page ${n}` });
  await pressKeys('ArrowRight');
  await waitPage(2);
  await pressKeys(' ');
  await waitPage(3);
  await pressKeys('ArrowLeft');
  await waitPage(2);
  const size = await state(() => ({ width: window.innerWidth, height: window.innerHeight }));
  await browser.action('pointer').move({ x: Math.round(size.width * 0.1), y: Math.round(size.height * 0.4), origin: 'viewport' }).down().up().perform();
  await waitPage(1);
  await browser.action('pointer').move({ x: Math.round(size.width * 0.6), y: Math.round(size.height * 0.4), origin: 'viewport' }).down().up().perform();
  await waitPage(2);

  await pressKeys('Escape');
  await browser.waitUntil(async () => !(await presented()), { timeout: 10000, timeoutMsg: 'Escape did not leave' });
  await waitForPagePicture(2);

  await pressKeys('F11');
  await browser.waitUntil(presented, { timeout: 10000, timeoutMsg: 'F11 did not enter again' });
  await pressKeys('End');
  await waitPage(3);
  await pressKeys('F11');
  await browser.waitUntil(async () => !(await presented()), { timeout: 10000, timeoutMsg: 'F11 did not leave' });
  assert.equal(await state(() => window.rovozirovStore.getState().isFullScreen), false);
  await waitForPagePicture(3);
});

test('a file pdf.js cannot open shows none of the pages or thumbnails of the document shown before', async () => {
  await click('[data-tab-name="three.pdf"]');
  await waitForPagePicture(3);
  await waitInPage(browser, 'the thumbnails', () => document.querySelectorAll('[data-testid="pages-view"] img').length === 3);
  writeFileSync(file('broken.pdf'), 'not a PDF at all\n');
  const since = await toastCount(browser);
  app.dialogScript({ open: [file('broken.pdf')] });
  await pressKeys('Control', 'o');
  const toast = await waitForToast(browser, 'Failed to render PDF: ', since);
  assert.match(toast, /^Failed to render PDF: ./);
  assert.equal((await tab()).fileName, 'broken.pdf');
  await waitInPage(
    browser,
    'the old picture and thumbnails gone',
    () => !document.querySelector('[data-testid="page-canvas"] canvas') && document.querySelectorAll('[data-testid="pages-view"] img').length === 0,
  );
});
