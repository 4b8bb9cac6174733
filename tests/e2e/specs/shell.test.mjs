// The window as the user first sees it, and the embedded page it serves.

import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { readdirSync, readFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import { after, before, test } from 'node:test';
import { colourCounts, screenshot, startApp } from '../support/app.mjs';

let app;
before(async () => {
  app = await startApp();
  await app.browser.setTimeout({ script: 120000 });
});
after(async () => {
  await app?.close();
});

test('the window shows the page shell in the dark theme on first start', async () => {
  const { browser } = app;
  const shell = await browser.$('[data-testid="app-shell"]');
  await shell.waitForDisplayed({ timeout: 20000 });
  const theme = await browser.execute(() => document.documentElement.dataset.theme);
  assert.equal(theme, 'dark');
  // The style sheet was taken (served with its media type, not refused).
  const styled = await browser.execute(() => [...document.styleSheets].some((sheet) => sheet.cssRules.length > 0));
  assert.equal(styled, true);
  // The colours the shell's own elements paint their backgrounds with.
  const surfaces = await browser.execute(() =>
    [document.querySelector('[data-testid="app-shell"]'), ...document.querySelectorAll('[data-testid="app-shell"] *')]
      .map((element) => getComputedStyle(element).backgroundColor)
      .filter((colour) => colour.startsWith('rgb(')) // opaque only
      .map((colour) => colour.match(/\d+/g).map(Number).join(',')),
  );
  assert.ok(surfaces.includes('28,31,38'), `the dark app background #1C1F26 in ${surfaces}`);
  const image = await screenshot(browser, 'page-shell-dark.png');
  // The shell painted: its surfaces fill the window, and its logo and title
  // draw more than a few other colours.
  const counts = colourCounts(image);
  const painted = [...new Set(surfaces)].reduce((sum, colour) => sum + (counts.get(colour) ?? 0), 0);
  assert.ok(painted > 0.9 * image.width * image.height, 'the shell\'s surfaces fill the window');
  assert.ok(counts.size > 20, `only ${counts.size} colours: the shell was not painted`);
});

test('every file of the built page is served as built', async (t) => {
  const dist = process.env.ROVOZIROV_WEB_DIST;
  if (!dist) return t.skip('ROVOZIROV_WEB_DIST is not set');
  const files = readdirSync(dist, { recursive: true, withFileTypes: true })
    .filter((entry) => entry.isFile())
    .map((entry) => join(entry.parentPath ?? entry.path, entry.name));
  const expected = Object.fromEntries(
    files.map((file) => [
      '/' + relative(dist, file).split('\\').join('/'),
      createHash('sha256').update(readFileSync(file)).digest('hex'),
    ]),
  );
  const served = await app.browser.execute(async (paths) => {
    const out = {};
    for (const path of paths) {
      const response = await fetch(path);
      const digest = await crypto.subtle.digest('SHA-256', await response.arrayBuffer());
      out[path] = Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0')).join('');
    }
    return out;
  }, Object.keys(expected));
  assert.deepEqual(served, expected);
  const missing = await app.browser.execute(async () => (await fetch('/no-such-file.js')).status);
  assert.equal(missing, 404);
});

test('the bundled workers start under the content security policy', async () => {
  const result = await app.browser.execute(async () => {
    const scripts = performance.getEntriesByType('resource').map((entry) => entry.name);
    const pdfWorker = [...document.querySelectorAll('script[src]')]
      .map((s) => s.src)
      .concat(scripts)
      .find((name) => /pdf\.worker\.min-[^/]*\.mjs$/.test(name));
    const start = (url, options) =>
      new Promise((resolve) => {
        const worker = new Worker(url, options);
        const done = (outcome) => {
          worker.terminate();
          resolve(outcome);
        };
        worker.addEventListener('error', () => done('error'));
        setTimeout(() => done('running'), 1500);
      });
    const pdf = await (async () => {
      if (pdfWorker) return start(pdfWorker, { type: 'module' });
      const index = await (await fetch('/')).text();
      const bundle = index.match(/src="\.?(\/assets\/index-[^"]+\.js)"/);
      const code = bundle ? await (await fetch(bundle[1])).text() : '';
      const name = code.match(/pdf\.worker\.min-[A-Za-z0-9_-]+\.mjs/);
      return name ? start(`/assets/${name[0]}`, { type: 'module' }) : 'not found';
    })();
    const ocr = await start('/ocr/worker.min.js');
    return { pdf, ocr };
  });
  assert.deepEqual(result, { pdf: 'running', ocr: 'running' });
});
