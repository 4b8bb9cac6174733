// On a page turned by its /Rotate, search hits and the text tool's blocks lie
// over their words: checked against poppler's picture of the same page.

import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { outDir, removeDir } from '../support/app.mjs';
import { screenshot, startDocumentWindow, waitInPage } from '../support/documents.mjs';
import { openDocument } from '../support/page.mjs';
import { pagesPdf, textLine } from '../support/pdf.mjs';
import { pageRaster } from '../support/viewerPdfs.mjs';

let app;
let browser;
let work;
let raster;
const file = (name) => join(work, name);
const DPI = 100;

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'rovozirov-e2e-turned-'));
  // A Letter page shown turned a quarter clockwise: its two lines run down the screen.
  const content = [textLine('Budget', 72, 650, 28), textLine('Closing remarks here', 72, 250, 28)].join('\n');
  writeFileSync(file('turned.pdf'), pagesPdf([{ content, usesFont: true, rotate: 90 }]));
  raster = pageRaster(file('turned.pdf'), 1, DPI);
  app = await startDocumentWindow();
  browser = app.browser;
  await openDocument(browser, file('turned.pdf'));
  await browser.execute(() => window.rovozirovStore.getState().setZoom(0.8));
  await waitInPage(browser, 'the turned page drawn', () => document.querySelector('[data-testid="active-page"] [data-rendered]'));
});

after(async () => {
  await app?.close();
  removeDir(work);
});

/** Boxes of the elements matching `selector` on the active page, as fractions of the page. */
const boxesOnPage = (selector) =>
  browser.execute((selector) => {
    const page = document.querySelector('[data-testid="active-page"]').getBoundingClientRect();
    return [...document.querySelectorAll(`[data-testid="active-page"] ${selector}`)].map((el) => {
      const r = el.getBoundingClientRect();
      return { x: (r.left - page.left) / page.width, y: (r.top - page.top) / page.height, width: r.width / page.width, height: r.height / page.height };
    });
  }, selector);

const dark = ([r, g, b]) => r < 128 && g < 128 && b < 128;
/** A box grown by `px` raster pixels on every side. */
const grown = (box, px) => ({
  x: box.x - px / raster.width,
  y: box.y - px / raster.height,
  width: box.width + (2 * px) / raster.width,
  height: box.height + (2 * px) / raster.height,
});
const ink = (box) => raster.count(dark, box);
const within = (inner, outer, slack) =>
  inner.x >= outer.x - slack && inner.y >= outer.y - slack && inner.x + inner.width <= outer.x + outer.width + slack && inner.y + inner.height <= outer.y + outer.height + slack;
const onPage = (box) => within(box, { x: 0, y: 0, width: 1, height: 1 }, 1e-3);

test('the page is shown turned, as poppler draws it', async () => {
  // The turned Letter page is wider than high on screen and in poppler's picture.
  const [page] = await boxesOnPage('[data-testid="page-canvas"]');
  assert.ok(raster.width > raster.height);
  const size = await browser.execute(() => {
    const r = document.querySelector('[data-testid="active-page"]').getBoundingClientRect();
    return [r.width, r.height];
  });
  assert.ok(Math.abs(size[0] / size[1] - raster.width / raster.height) < 0.01, `page box ${size} against ${raster.width} x ${raster.height}`);
  assert.ok(page);
});

test('the text tool\'s blocks lie over their lines, inside the page', async () => {
  await browser.execute(() => window.rovozirovStore.getState().setActiveTool('text'));
  const blocks = await waitInPage(browser, 'two text blocks', () => document.querySelectorAll('[data-testid="text-block"]').length === 2);
  assert.ok(blocks);
  const boxes = await boxesOnPage('[data-testid="text-block"]');
  await screenshot(browser, join(outDir, 'turned-page-text-blocks.png'));
  const total = ink({ x: 0, y: 0, width: 1, height: 1 });
  assert.ok(total > 500, 'poppler draws the text');
  for (const box of boxes) {
    assert.ok(onPage(box), `a block sticks out of the page: ${JSON.stringify(box)}`);
    // Turned text runs down the screen: each block is higher than wide.
    assert.ok(box.height > box.width, `a block laid out upright: ${JSON.stringify(box)}`);
    assert.ok(ink(grown(box, 2)) > 0.2 * total, `a block off its words: ${JSON.stringify(box)}`);
  }
  const covered = boxes.reduce((sum, box) => sum + ink(grown(box, 2)), 0);
  assert.ok(covered >= 0.97 * total, `the blocks cover ${covered} of ${total} dark pixels`);
  await browser.execute(() => window.rovozirovStore.getState().setActiveTool('select'));
});

test('a search hit lies over its word', async () => {
  await browser.execute(() => window.rovozirovStore.getState().setSearchQuery('budget'));
  await waitInPage(browser, 'the search pill', () => document.querySelector('[data-testid="search-pill"]')?.textContent === 'Matches on page 1: 1');
  const [hit] = await boxesOnPage('.rz-search-hit');
  await screenshot(browser, join(outDir, 'turned-page-search-hit.png'));
  assert.ok(onPage(hit), `the hit sticks out of the page: ${JSON.stringify(hit)}`);
  assert.ok(hit.height > hit.width, `the hit is laid out upright: ${JSON.stringify(hit)}`);
  // "Budget" is alone on its line: the hit holds the line's ink and little else.
  await browser.execute(() => window.rovozirovStore.getState().setActiveTool('text'));
  await waitInPage(browser, 'two text blocks', () => document.querySelectorAll('[data-testid="text-block"]').length === 2);
  const blocks = await boxesOnPage('[data-testid="text-block"]');
  const line = blocks.find((block) => ink(grown(block, 2)) > 0 && within(hit, grown(block, 4), 0.02));
  assert.ok(line, `the hit is over neither line: ${JSON.stringify({ hit, blocks })}`);
  assert.ok(ink(grown(hit, 2)) >= 0.95 * ink(grown(line, 2)), 'the hit misses part of its word');
  await browser.execute(() => window.rovozirovStore.getState().setActiveTool('select'));
});
