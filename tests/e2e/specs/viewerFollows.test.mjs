// The viewer and its panels follow the document shown: a tab switch shows
// none of the other tab's thumbnails, bookmarks or search hits, and in the
// continuous view the page box follows the page being read.

import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { outDir, removeDir } from '../support/app.mjs';
import { screenshot, startDocumentWindow, waitInPage } from '../support/documents.mjs';
import { openDocument, setField } from '../support/page.mjs';
import { waitForThumbnailPictures } from '../support/pageViews.mjs';
import { bandedPdf, longPdf } from '../support/viewerPdfs.mjs';

let app;
let browser;
let work;
const file = (name) => join(work, name);

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'rovozirov-e2e-follows-'));
  writeFileSync(
    file('chapters.pdf'),
    bandedPdf(
      [
        { band: [0.08, 0.14], text: 'Alpha budget page' },
        { band: [0.3, 0.36], text: 'Beta budget page' },
        { band: [0.45, 0.51], text: 'Gamma budget page' },
      ],
      { bookmarks: ['Chapter One', 'Chapter Two', 'Chapter Three'] },
    ),
  );
  writeFileSync(file('hundred.pdf'), longPdf(100));
  writeFileSync(file('plain.pdf'), bandedPdf([{ band: [0.6, 0.7], text: 'Plain first' }, { band: [0.8, 0.9], text: 'Plain second' }]));
  app = await startDocumentWindow();
  browser = app.browser;
});

after(async () => {
  await app?.close();
  removeDir(work);
});

const store = (method, ...args) => browser.execute((m, a) => window.rovozirovStore.getState()[m](...a), method, args);
const tabIdOf = (name) => browser.execute((n) => window.rovozirovStore.getState().tabs.find((t) => t.fileName === n).id, name);
const shot = (name) => screenshot(browser, join(outDir, name));

/** What the sidebar shows of a document: the thumbnails' pictures, the bookmark rows, the search hit rows. */
const sidebarRows = () =>
  browser.execute(() => ({
    pictures: [...document.querySelectorAll('[data-testid="pages-view"] img')].map((img) => img.src),
    bookmarks: [...document.querySelectorAll('[data-testid="bookmark-row"]')].map((row) => row.textContent),
    hits: [...document.querySelectorAll('[data-testid="search-hit"]')].map((row) => row.textContent),
  }));

/**
 * Shows the tab and answers what the sidebar shows at the first frame after,
 * and one second later, with the tab then active.
 */
const switchAndWatch = (id) =>
  browser.executeAsync((id, done) => {
    const rows = () => ({
      pictures: [...document.querySelectorAll('[data-testid="pages-view"] img')].map((img) => img.src),
      bookmarks: [...document.querySelectorAll('[data-testid="bookmark-row"]')].map((row) => row.textContent),
      hits: [...document.querySelectorAll('[data-testid="search-hit"]')].map((row) => row.textContent),
      active: window.rovozirovStore.getState().activeTabId,
    });
    window.rovozirovStore.getState().setActiveTab(id);
    requestAnimationFrame(() => {
      const first = rows();
      setTimeout(() => done([first, rows()]), 1000);
    });
  }, id);

test('right after a tab switch and a second later, the sidebar shows nothing of the other tab', async () => {
  await openDocument(browser, file('chapters.pdf'));
  const chapters = await tabIdOf('chapters.pdf');
  const chapterPictures = await waitForThumbnailPictures(browser, [null, null, null], 'the chapters\' thumbnails');
  await store('setSidebarMode', 'search');
  await setField(browser, 'sidebar-search-input', 'budget');
  await browser.execute(() => document.querySelector('[data-testid="search-view"] form').requestSubmit());
  await waitInPage(browser, 'three hits', () => document.querySelectorAll('[data-testid="search-hit"]').length === 3);
  await openDocument(browser, file('plain.pdf'));
  const plain = await tabIdOf('plain.pdf');
  await store('setSidebarMode', 'thumbnails');
  await waitForThumbnailPictures(browser, [null, null], 'the plain document\'s thumbnails');
  await store('setActiveTab', chapters);
  await waitForThumbnailPictures(browser, chapterPictures, 'the chapters\' thumbnails again');

  for (const mode of ['thumbnails', 'bookmarks', 'search']) {
    await store('setSidebarMode', mode);
    if (mode === 'bookmarks') await waitInPage(browser, 'the bookmarks', () => document.querySelectorAll('[data-testid="bookmark-row"]').length === 3);
    if (mode === 'search') await waitInPage(browser, 'the hits', () => document.querySelectorAll('[data-testid="search-hit"]').length === 3);
    const seenAt = await switchAndWatch(plain);
    for (const [when, seen] of seenAt.entries()) {
      const at = `${when === 0 ? 'at the first frame' : 'a second later'}, active tab ${seen.active === plain ? 'the plain one' : seen.active}`;
      assert.deepEqual(seen.pictures.filter((src) => chapterPictures.includes(src)), [], `${mode}, ${at}: a thumbnail of the other tab`);
      assert.deepEqual([seen.bookmarks, seen.hits], [[], []], `${mode}, ${at}: a bookmark or hit of the other tab`);
    }
    if (mode === 'search') await shot('follows-search-after-switch.png');
    await switchAndWatch(chapters);
  }
  const back = await sidebarRows();
  assert.equal(back.hits.length, 3, 'the hits are listed again in their own document');
});

/** The page box's text and the current page of the active tab. */
const pageBox = () =>
  browser.execute(() => ({
    box: document.querySelector('[data-testid="status-page-box"]').value,
    current: window.rovozirovStore.getState().getActiveTab().currentPage,
  }));

/** Where page `page` starts and where the view is, in pixels of the scrolling area's content. */
const positions = (page) =>
  browser.execute((page) => {
    const area = document.querySelector('[data-testid="viewer-scroll"]');
    const slot = document.querySelector(`.rz-page-slot[data-page-number="${page}"]`);
    const top = slot.getBoundingClientRect().top - area.getBoundingClientRect().top + area.scrollTop;
    return { pageTop: Math.round(top), scrollTop: Math.round(area.scrollTop), viewHeight: area.clientHeight, pageHeight: slot.offsetHeight };
  }, page);

const threeFrames = () => browser.executeAsync((done) => requestAnimationFrame(() => requestAnimationFrame(() => requestAnimationFrame(() => done()))));

/** Turns the mouse wheel over the pages until page `page` starts at the top of the view. */
async function wheelTo(page) {
  for (let turn = 0; turn < 20; turn++) {
    const { pageTop, scrollTop } = await positions(page);
    const delta = pageTop - 56 - scrollTop;
    if (Math.abs(delta) < 20) return;
    const area = await browser.$('[data-testid="viewer-scroll"]');
    await browser.action('wheel').scroll({ origin: area, x: 0, y: 0, deltaX: 0, deltaY: delta, duration: 100 }).perform();
    await browser.executeAsync((done) => requestAnimationFrame(() => requestAnimationFrame(() => done())));
  }
  throw new Error(`the wheel did not bring page ${page} to the top`);
}

test('in the continuous view the page box follows the page read, and Next Page goes on from it', async () => {
  await openDocument(browser, file('hundred.pdf'));
  await (await browser.$('[title="Continuous"]')).click();
  await waitInPage(browser, 'a hundred pages laid out', () => document.querySelectorAll('.rz-page-slot').length === 100);
  await (await browser.$('[title="Last Page"]')).click();
  await waitInPage(browser, 'page 100 current', () => document.querySelector('[data-testid="status-page-box"]').value === '100');

  await wheelTo(64);
  const { pageHeight, viewHeight } = await positions(64);
  assert.ok(pageHeight > viewHeight / 2, 'page 64 fills most of the view');
  await waitInPage(browser, 'the page box at 64', () => document.querySelector('[data-testid="status-page-box"]').value === '64');
  assert.deepEqual(await pageBox(), { box: '64', current: 64 });
  await shot('follows-continuous-page-64.png');
  // Scrolled there from page 100: the pages in view show their pictures, and
  // of the rest only those within a screen of the view and the page after it.
  await waitInPage(browser, 'the pages in view drawn and none far from it', () => {
    const area = document.querySelector('[data-testid="viewer-scroll"]').getBoundingClientRect();
    const slots = [...document.querySelectorAll('.rz-page-slot')].map((slot) => ({
      page: Number(slot.dataset.pageNumber),
      box: slot.getBoundingClientRect(),
      drawn: slot.querySelector('[data-rendered]') !== null,
    }));
    const seen = slots.filter((s) => s.box.bottom > area.top && s.box.top < area.bottom);
    const after = Math.max(...seen.map((s) => s.page)) + 1;
    const near = (s) => s.box.bottom > area.top - area.height && s.box.top < area.bottom + area.height;
    return seen.length > 0 && seen.every((s) => s.drawn) && slots.every((s) => !s.drawn || near(s) || s.page === after);
  });

  await (await browser.$('[title="Next Page"]')).click();
  await waitInPage(browser, 'page 65 brought to the top', () => {
    const area = document.querySelector('[data-testid="viewer-scroll"]').getBoundingClientRect();
    const slot = document.querySelector('.rz-page-slot[data-page-number="65"]').getBoundingClientRect();
    return Math.abs(slot.top - area.top - 56) < 4;
  });
  // Brought into view by the viewer itself, the page stays current (the scroll is looked at a frame after it).
  await threeFrames();
  assert.deepEqual(await pageBox(), { box: '65', current: 65 });

  // Scrolling back up a little keeps 65 while it fills most of the view, then goes to 64.
  const { pageTop } = await positions(65);
  await browser.action('wheel').scroll({ origin: await browser.$('[data-testid="viewer-scroll"]'), x: 0, y: 0, deltaX: 0, deltaY: -Math.round(pageHeight * 0.2), duration: 100 }).perform();
  await waitInPage(browser, 'a scroll up', (top) => document.querySelector('[data-testid="viewer-scroll"]').scrollTop < top - 56 - 20, pageTop);
  await browser.executeAsync((done) => requestAnimationFrame(() => requestAnimationFrame(() => done())));
  assert.equal((await pageBox()).current, 65);
  await wheelTo(64);
  await waitInPage(browser, 'the page box at 64 again', () => document.querySelector('[data-testid="status-page-box"]').value === '64');

  // A new search brings the current page's hit into view; the hits of a page
  // the user then scrolls to do not pull the view away from where it was put.
  await store('setSearchQuery', 'of 100');
  await waitInPage(browser, 'the hit on page 64', () => document.querySelector('[data-testid="search-pill"]')?.textContent === 'Matches on page 64: 1');
  await waitInPage(browser, 'the hit brought into view', () => {
    const area = document.querySelector('[data-testid="viewer-scroll"]').getBoundingClientRect();
    const hit = document.querySelector('.rz-search-hit')?.getBoundingClientRect();
    return hit && hit.top > area.top && hit.bottom < area.bottom;
  });
  await wheelTo(66);
  await waitInPage(browser, 'the hit on page 66 counted', () => document.querySelector('[data-testid="search-pill"]')?.textContent === 'Matches on page 66: 1');
  await threeFrames();
  const at66 = await positions(66);
  const moved = at66.pageTop - 56 - at66.scrollTop;
  assert.ok(Math.abs(moved) < 20, `the view moved to the hit of a page scrolled to (${moved} px)`);
  assert.deepEqual(await pageBox(), { box: '66', current: 66 });
  await shot('follows-continuous-search-page-66.png');
  await store('setSearchQuery', '');
  await (await browser.$('[title="Single Page"]')).click();
});
