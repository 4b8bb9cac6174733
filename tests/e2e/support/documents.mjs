// Helpers for the specs that drive documents through the window: the
// store (window.rovozirovStore), the dialog script's record of requests,
// keys, and second readers for the files written.

import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { startApp } from './app.mjs';
import { click } from './page.mjs';
import { requestClose, windowExists } from './x11.mjs';

/** Waits until `fn` (run in the page with `args`) answers something true; answers that. */
export async function waitInPage(browser, what, fn, ...args) {
  let value;
  await browser.waitUntil(
    async () => {
      value = await browser.execute(fn, ...args);
      return Boolean(value);
    },
    { timeout: 60000, timeoutMsg: `timed out waiting for ${what}` },
  );
  return value;
}

/** The dialog requests the window recorded, as {kind, request}. */
export function recordedRequests(file) {
  if (!existsSync(file)) return [];
  return readFileSync(file, 'utf8')
    .split('\n')
    .filter(Boolean)
    .map((line) => JSON.parse(line));
}

/** The confirm dialog's text as the page holds it (the driver's own text reading skips its clipped title). */
export function dialogText(browser) {
  return browser.execute(() => document.querySelector('[data-testid="confirm-dialog"]')?.textContent ?? null);
}

/** A screenshot once the window has painted its current state (two animation frames later). */
export async function screenshot(browser, path) {
  await browser.execute(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  await browser.saveScreenshot(path);
}

export const chip = (browser, name) => browser.$(`[data-tab-name="${name}"]`);

export async function chipNames(browser) {
  return browser.execute(() => [...document.querySelectorAll('[data-testid="tab-strip"] [data-tab-name]')].map((c) => c.dataset.tabName));
}

/** From now on every toast the page shows is kept in a list (toasts go after 3.6 s). */
export async function recordToasts(browser) {
  await browser.execute(() => {
    window.__toasts = [];
    window.rovozirovStore.subscribe((state, previous) => {
      if (state.toast && state.toast !== previous.toast) window.__toasts.push(state.toast.message);
    });
  });
}

export const toastCount = (browser) => browser.execute(() => window.__toasts.length);
export const toastsSince = (browser, since) => browser.execute((n) => window.__toasts.slice(n), since);

/** Waits for a toast (shown after the first `since`) whose text starts with `start`; answers its text. */
export async function waitForToast(browser, start, since = 0) {
  return waitInPage(
    browser,
    `a toast "${start}..."`,
    (start, since) => window.__toasts.slice(since).find((text) => text.startsWith(start)),
    start,
    since,
  );
}

/** qpdf's check passes; answers the page count. */
export function checkedPageCount(path) {
  execFileSync('qpdf', ['--check', path], { stdio: 'pipe' });
  return Number(execFileSync('qpdf', ['--show-npages', path]).toString().trim());
}

/** Each page's rotation as poppler reads it. */
export function rotationsOf(path) {
  const info = execFileSync('pdfinfo', ['-f', '1', '-l', '999', path]).toString();
  return [...info.matchAll(/^Page\s+\d+ rot:\s+(\d+)/gm)].map((m) => Number(m[1]));
}

/** Each page's text as poppler lays it out, trimmed. */
export function pageTexts(path) {
  return execFileSync('pdftotext', ['-layout', path, '-']).toString().split('\f').slice(0, -1).map((text) => text.trim());
}

/** What qpdf and poppler read of a file written: both must agree on its pages. */
export function readBack(path) {
  const pages = checkedPageCount(path);
  const info = execFileSync('pdfinfo', [path]).toString();
  if (Number(/^Pages:\s+(\d+)/m.exec(info)[1]) !== pages) throw new Error(`${path}: qpdf and poppler disagree on the page count`);
  return { pages, rotations: rotationsOf(path), texts: pageTexts(path) };
}

/** Page `page` rendered by poppler at `dpi`: its size and the colour [r, g, b] of each pixel. */
export function renderedPage(path, page, dpi = 36) {
  const ppm = execFileSync('pdftoppm', ['-r', String(dpi), '-f', String(page), '-l', String(page), path], {
    maxBuffer: 64 << 20,
  });
  // Binary PPM: "P6\n<w> <h>\n255\n" then RGB bytes (a height of 255 also ends in "255\n").
  const header = /^P6\s+(\d+)\s+(\d+)\s+255\s/.exec(ppm.subarray(0, 64).toString('latin1'));
  const [width, height] = [Number(header[1]), Number(header[2])];
  const headerLength = header[0].length;
  const pixel = (x, y) => {
    const at = headerLength + (y * width + x) * 3;
    return [ppm[at], ppm[at + 1], ppm[at + 2]];
  };
  return { width, height, pixel };
}

/** The colour [r, g, b] of page `page` at fractions (fx, fy) from the top left, rendered by poppler. */
export function pixelAt(path, page, fx, fy) {
  const image = renderedPage(path, page);
  return image.pixel(Math.floor(fx * image.width), Math.floor(fy * image.height));
}

/** The size as the status bar writes it. */
export function sizeText(bytes) {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1048576) return `${(bytes / 1024).toFixed(1)} KB`;
  return `${(bytes / 1048576).toFixed(2)} MB`;
}

/** Starts the window for a spec that works on documents: long page scripts allowed, the window drawn, toasts recorded. */
export async function startDocumentWindow(options = {}) {
  const app = await startApp(options);
  await app.browser.setTimeout({ script: 120000 });
  await (await app.browser.$('[data-testid="tab-strip"]')).waitForDisplayed({ timeout: 30000 });
  await recordToasts(app.browser);
  return app;
}

/** Clicks the control whose data-testid is `id`. */
export async function clickId(browser, id) {
  await (await browser.$(`[data-testid="${id}"]`)).click();
}

/** Waits until no command holds the window busy. */
export const waitIdle = (browser) =>
  waitInPage(browser, 'the command to end', () => window.rovozirovStore.getState().busyMessage === null);

/** Clicks the tab of `name` and waits until it is the active one. */
export async function activateTab(browser, name) {
  await (await chip(browser, name)).click();
  await waitInPage(browser, `${name} active`, (n) => window.rovozirovStore.getState().getActiveTab()?.fileName === n, name);
}

/** The active tab as the file tools' tests compare it: name, path, unsaved state, mark and page counts. */
export const activeTabFacts = (browser) =>
  browser.execute(() => {
    const tab = window.rovozirovStore.getState().getActiveTab();
    return tab && { fileName: tab.fileName, filePath: tab.filePath, isDirty: tab.isDirty, marks: tab.annotations.length, pages: tab.numPages };
  });

/** The dialog the window shows, or null. */
export const activeModal = (browser) => browser.execute(() => window.rovozirovStore.getState().activeModal);

/** Turns `page` right from the Home tab's Rotate menu and waits for its toast and the end of the command. */
export async function rotatePageRight(browser, page) {
  await browser.execute((p) => window.rovozirovStore.getState().setCurrentPage(p), page);
  await click(browser, 'ribbon-tab-home');
  const since = await toastCount(browser);
  await click(browser, 'home-rotate');
  await click(browser, 'menu-rotate-right');
  await waitForToast(browser, `Page ${page} rotated`, since);
  await waitIdle(browser);
}

/** Adds an unsaved red rectangle mark on `page` of the active tab. */
export function addRectMark(browser, page = 1) {
  return browser.execute(
    (page) =>
      window.rovozirovStore.getState().addAnnotation({
        id: `mark-${page}-${Date.now()}`,
        page,
        kind: 'rect',
        x: 0.1,
        y: 0.5,
        width: 0.3,
        height: 0.1,
        color: '#FF0000',
      }),
    page,
  );
}

/** Closes the window with its close button, answers the unsaved-work question with its first button (save all), and waits until the window is gone. */
export async function closeWindowSavingAll(app) {
  // The close button reaches the page once its listener is registered with the shell.
  await app.browser.execute(async () => window.__ROVOZIROV__.invoke('plugin:window|is_fullscreen', {}));
  const title = 'RovoziRov \u2014 Desktop PDF Suite';
  await requestClose(app.display, title);
  await (await app.browser.$('[data-testid="confirm-dialog"]')).waitForDisplayed({ timeout: 60000 });
  await clickId(app.browser, 'confirm-ok');
  const deadline = Date.now() + 60000;
  while ((await windowExists(app.display, title)) && Date.now() < deadline) await new Promise((resolve) => setTimeout(resolve, 100));
  return !(await windowExists(app.display, title));
}
