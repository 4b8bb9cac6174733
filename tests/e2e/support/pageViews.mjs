// What the specs of the viewer and its panels read off the window: the
// active page's picture, the Pages view's thumbnails, the page menu, pointer
// drags between elements, and whether the page drawing has come to rest.

import { waitInPage } from './documents.mjs';

/** The centre (or the point at fractions) of an element, in viewport pixels, scrolled into view first. */
export async function pointIn(browser, selector, fx = 0.5, fy = 0.5) {
  const rect = await waitInPage(
    browser,
    selector,
    (s) => {
      const el = document.querySelector(s);
      if (!el) return null;
      el.scrollIntoView({ block: 'nearest' });
      const r = el.getBoundingClientRect();
      return { left: r.left, top: r.top, width: r.width, height: r.height };
    },
    selector,
  );
  return { x: Math.round(rect.left + fx * rect.width), y: Math.round(rect.top + fy * rect.height) };
}

/** Presses at `from` and moves in six steps to `to`; the button stays down. */
export async function pressAndMove(browser, from, to) {
  let action = browser.action('pointer', { parameters: { pointerType: 'mouse' } }).move({ x: from.x, y: from.y, origin: 'viewport' }).down();
  for (let i = 1; i <= 6; i++) {
    action = action.move({ x: Math.round(from.x + ((to.x - from.x) * i) / 6), y: Math.round(from.y + ((to.y - from.y) * i) / 6), origin: 'viewport', duration: 20 });
  }
  await action.perform(true);
}

export const releaseButton = (browser) => browser.action('pointer', { parameters: { pointerType: 'mouse' } }).up().perform();

/** The selector of page `page`'s thumbnail box in the Pages view (or the split pane's list). */
export const thumbBox = (page, pane = 'pages-view') => `[data-testid="${pane}"] [data-thumb-page="${page}"]`;

/** Opens the page menu of thumbnail `page` and presses its entry `label`. */
export async function pageMenu(browser, page, label) {
  // Scrolled into view first: the scroll's event, a frame later, would close the menu.
  await browser.executeAsync((s, done) => {
    document.querySelector(s).scrollIntoView({ block: 'nearest' });
    requestAnimationFrame(() => requestAnimationFrame(() => done()));
  }, thumbBox(page));
  await browser.execute((s) => {
    const el = document.querySelector(s);
    const r = el.getBoundingClientRect();
    el.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: r.left + r.width / 2, clientY: r.top + r.height / 2 }));
  }, thumbBox(page));
  await (await browser.$('[data-testid="page-menu"]')).waitForDisplayed({ timeout: 10000 });
  await browser.execute(
    (l) => [...document.querySelectorAll('[data-testid="page-menu"] [role="menuitem"]')].find((e) => e.textContent === l).click(),
    label,
  );
}

/** The thumbnails' pictures (data URLs) of pages 1..count as the Pages view shows them; null where none. */
export const thumbnailSources = (browser, count) =>
  browser.execute(
    (count) =>
      Array.from({ length: count }, (_, i) => document.querySelector(`[data-testid="pages-view"] [data-thumb-page="${i + 1}"] img`)?.src ?? null),
    count,
  );

/**
 * Waits until the Pages view shows, for each page i + 1, the picture
 * `expected[i]` (a data URL; undefined: any picture). Answers the sources.
 */
export async function waitForThumbnailPictures(browser, expected, what) {
  return waitInPage(
    browser,
    what,
    (expected) => {
      const sources = expected.map((_, i) => document.querySelector(`[data-testid="pages-view"] [data-thumb-page="${i + 1}"] img`)?.src ?? null);
      const fits = sources.every((src, i) => src !== null && src.startsWith('data:image/jpeg') && (expected[i] === null || src === expected[i]));
      return fits ? sources : null;
    },
    expected.map((e) => e ?? null),
  );
}

/**
 * Waits until the active page shows page `page` of the document in a
 * drawn picture with ink on it; answers the number of dark pixels sampled.
 * `band`: [top, bottom] fractions that must be dark in the middle and light
 * just above (the banded test documents), or undefined for any ink.
 */
export async function waitForActiveInk(browser, page, band) {
  return waitInPage(
    browser,
    `a drawn picture of page ${page}`,
    (page, band) => {
      const active = document.querySelector('[data-testid="active-page"]');
      if (!active || Number(active.dataset.pageNumber) !== page) return null;
      if (window.rovozirovStore.getState().getActiveTab()?.currentPage !== page) return null;
      const canvas = active.querySelector('[data-testid="page-canvas"] canvas');
      if (!canvas || canvas.width === 0) return null;
      const context = canvas.getContext('2d');
      const dark = (fx, fy) => {
        const d = context.getImageData(Math.floor(fx * canvas.width), Math.floor(fy * canvas.height), 1, 1).data;
        return d[3] > 200 && d[0] < 90 && d[1] < 90 && d[2] < 90;
      };
      if (band) {
        const middle = (band[0] + band[1]) / 2;
        if (!dark(0.5, middle) || dark(0.5, Math.max(0.005, band[0] - 0.02))) return null;
      }
      let ink = 0;
      for (let y = 0.02; y < 1; y += 0.02) for (let x = 0.02; x < 1; x += 0.02) if (dark(x, y)) ink++;
      return ink > 0 ? ink : null;
    },
    page,
    band ?? null,
  );
}

/** Waits until no page drawing is waiting, running or stuck. */
export async function waitForDrawingAtRest(browser) {
  await waitInPage(browser, 'the page drawing to come to rest', () => {
    const rendering = window.rovozirovRendering;
    return rendering && rendering.pending === 0 && (rendering.stalled ?? 0) === 0;
  });
}
