// What the controls show is their state, readable and whole in both themes:
// colours read from the page as drawn (computed styles and screenshots),
// texts measured against the room they have, signals looked for in the
// window's pixels. Every state leaves a screenshot per theme (look-*.png).

import assert from 'node:assert/strict';
import { copyFileSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, beforeEach, test } from 'node:test';
import { removeDir, screenshot, startApp } from '../support/app.mjs';
import { waitInPage } from '../support/documents.mjs';
import { click, openDocument, openModal, setField } from '../support/page.mjs';
import { textPdf } from '../support/pdf.mjs';

let app;
let browser;
let work;
let path;

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'rovozirov-e2e-appearance-'));
  path = join(work, 'words.pdf');
  writeFileSync(path, textPdf(['Secret number 4711 on the first page', 'Secret number 4711 again']));
  app = await startApp();
  browser = app.browser;
  await (await browser.$('[data-testid="tab-strip"]')).waitForDisplayed({ timeout: 30000 });
  await openDocument(browser, path);
  await waitInPage(browser, 'the page drawn', () => document.querySelector('[data-testid="page-canvas"] canvas')?.width > 0);
  await installLook();
});

after(async () => {
  await app?.close();
  removeDir(work);
});

// Each test starts from the plain window: no dialog, no selection, pages listed.
beforeEach(async () => {
  await read(() => {
    const state = window.rovozirovStore.getState();
    state.setActiveModal(null);
    state.setSelectedAnnotationId(null);
    state.setActiveTool('select');
    state.setRibbonTab('home');
    state.setSidebarMode('thumbnails');
    state.setCurrentPage(1);
    if (!state.darkMode) state.toggleDarkMode();
  });
});

const THEMES = ['dark', 'light'];
const store = (name, ...args) => browser.execute((name, args) => window.rovozirovStore.getState()[name](...args), name, args);
const read = (fn, ...args) => browser.execute(fn, ...args);

async function setTheme(theme) {
  await read((dark) => {
    const state = window.rovozirovStore.getState();
    if (state.darkMode !== dark) state.toggleDarkMode();
  }, theme === 'dark');
  await waitInPage(browser, `the ${theme} theme`, (t) => document.documentElement.dataset.theme === t, theme);
}

/** Runs `check(theme)` in both themes, with a screenshot of each. */
async function inBothThemes(name, check) {
  for (const theme of THEMES) {
    await setTheme(theme);
    await screenshot(browser, `look-${name}-${theme}.png`);
    await check(theme);
  }
  await setTheme('dark');
}

// Colours as the page computes them; a background is composed of the
// element's own and those of its ancestors down to the first opaque one.
async function installLook() {
  await read(() => {
    const parse = (text) => {
      const numbers = (text.match(/[\d.]+/g) ?? []).map(Number);
      return numbers.length >= 3 ? [numbers[0], numbers[1], numbers[2], numbers.length > 3 ? numbers[3] : 1] : null;
    };
    window.__look = {
      text: (el) => parse(getComputedStyle(el).color).slice(0, 3),
      background(el) {
        const layers = [];
        for (let e = el; e; e = e.parentElement) {
          const colour = parse(getComputedStyle(e).backgroundColor);
          if (colour && colour[3] > 0) {
            layers.push(colour);
            if (colour[3] >= 1) break;
          }
        }
        return layers.reduceRight((below, top) => below.map((c, i) => top[i] * top[3] + c * (1 - top[3])), [255, 255, 255]);
      },
    };
  });
}

const colours = (selector) =>
  read((selector) => {
    const el = document.querySelector(selector);
    return el && { text: window.__look.text(el), background: window.__look.background(el) };
  }, selector);

function luminance(rgb) {
  const [r, g, b] = rgb.map((v) => {
    const c = v / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

function contrast(a, b) {
  const [high, low] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (high + 0.05) / (low + 0.05);
}

async function assertReadable(selector, what) {
  const { text, background } = await colours(selector);
  const ratio = contrast(text, background);
  assert.ok(ratio >= 4.5, `${what}: ${text} on ${background} has a contrast of ${ratio.toFixed(2)}`);
}

/** Moves the mouse away from the controls, so no hover look is read. */
const parkPointer = () => browser.action('pointer').move({ x: 5, y: 5, origin: 'viewport' }).perform();

test('pressed Bold differs from unpressed Italic in both themes', async () => {
  await store('setActiveTool', 'text');
  await read(() => {
    const state = window.rovozirovStore.getState();
    if (!state.fontBold) state.toggleFontBold();
    if (state.fontItalic) state.toggleFontItalic();
  });
  await (await browser.$('[data-testid="format-bold"]')).waitForDisplayed();
  await parkPointer();
  await inBothThemes('format-bold-pressed', async (theme) => {
    const bold = await colours('[data-testid="format-bold"]');
    const italic = await colours('[data-testid="format-italic"]');
    assert.notDeepEqual(bold.background, italic.background, `${theme}: the pressed button has its own background`);
    assert.notDeepEqual(bold.text, italic.text, `${theme}: the pressed button has its own colour`);
  });
  await store('toggleFontBold');
  await store('setActiveTool', 'select');
  await store('setRibbonTab', 'home');
});

test('red controls and the page tags of Search & Redact are readable in the light theme', async () => {
  await openModal(browser, 'searchRedact');
  await setField(browser, 'search-redact-query', 'Secret');
  await click(browser, 'search-redact-find');
  await waitInPage(browser, 'two matches', () => document.querySelectorAll('.rz-redact-page-tag').length === 2);
  await parkPointer();
  await inBothThemes('search-redact', async (theme) => {
    if (theme !== 'light') return;
    await assertReadable('[data-testid="search-redact-mark"]', '"Mark 2 for Redaction"');
    await assertReadable('.rz-redact-page-tag', 'the "Page 1" tag');
  });
  await openModal(browser, 'redactPages');
  await (await browser.$('[data-testid="redact-pages-mark"]')).waitForDisplayed();
  await inBothThemes('redact-pages', async (theme) => {
    if (theme === 'light') await assertReadable('[data-testid="redact-pages-mark"]', '"Mark Page(s) for Redaction"');
  });
  await openModal(browser, null);
});

test('the page image resolutions are shown whole', async () => {
  await openModal(browser, 'batchExportImages');
  await (await browser.$('[data-testid="images-scale"]')).waitForDisplayed();
  await inBothThemes('batch-images', async () => {
    // A copy sized to its content is as wide as the longest choice needs.
    const widths = await read(() =>
      ['images-format', 'images-scale'].map((id) => {
        const select = document.querySelector(`[data-testid="${id}"]`);
        const copy = select.cloneNode(true);
        copy.style.width = 'max-content';
        select.parentElement.append(copy);
        const needed = copy.offsetWidth;
        copy.remove();
        return { id, shown: select.offsetWidth, needed };
      }),
    );
    for (const { id, shown, needed } of widths) assert.ok(shown >= needed, `${id}: ${shown} px for ${needed} px`);
  });
  await openModal(browser, null);
});

test('the default stamp shows its whole word', async () => {
  await store('setActiveTool', 'stamp');
  const box = await read(() => {
    const r = document.querySelector('[data-testid="annotation-overlay"]').getBoundingClientRect();
    return { x: Math.round(r.left + 0.3 * r.width), y: Math.round(r.top + 0.3 * r.height) };
  });
  await browser.action('pointer').move({ ...box, origin: 'viewport' }).down().up().perform();
  // The stamp's face (the mark's box around it carries the kind's class too).
  const FACE = '.rz-mark > .rz-mark-stamp';
  await (await browser.$(FACE)).waitForExist({ timeout: 20000 });
  assert.equal(await read((face) => document.querySelector(face).textContent, FACE), 'APPROVED');
  await parkPointer();
  await inBothThemes('stamp', async () => {
    const fit = await read((selector) => {
      const face = document.querySelector(selector);
      const box = face.getBoundingClientRect();
      const words = document.createRange();
      words.selectNodeContents(face);
      const letters = words.getBoundingClientRect();
      const border = parseFloat(getComputedStyle(face).borderLeftWidth);
      return { left: letters.left - (box.left + border), right: box.right - border - letters.right };
    }, FACE);
    assert.ok(fit.left >= 0 && fit.right >= 0, `the word reaches past the border: ${JSON.stringify(fit)}`);
  });
  await store('setSelectedAnnotationId', null);
  await store('setRibbonTab', 'home');
});

test('the sidebar search shows its whole placeholder', async () => {
  await store('setSidebarMode', 'search');
  await (await browser.$('[data-testid="sidebar-search-input"]')).waitForDisplayed();
  await inBothThemes('sidebar-search', async () => {
    const room = await read(() => {
      const input = document.querySelector('[data-testid="sidebar-search-input"]');
      const style = getComputedStyle(input);
      const context = document.createElement('canvas').getContext('2d');
      context.font = `${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
      return {
        text: context.measureText(input.placeholder).width,
        inside: input.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight),
      };
    });
    assert.ok(room.text <= room.inside, `${room.text.toFixed(1)} px of placeholder in ${room.inside} px`);
  });
  await store('setSidebarMode', 'thumbnails');
});

test('the page menu opened at the bottom of the window stays inside it', async () => {
  await (await browser.$('[data-testid="page-entry-2"]')).waitForDisplayed({ timeout: 20000 });
  for (const theme of THEMES) {
    await setTheme(theme);
    await read(() => {
      const box = document.querySelector('[data-testid="page-entry-2"] [data-thumb-page]');
      const r = box.getBoundingClientRect();
      const at = { bubbles: true, cancelable: true, clientX: r.left + 10, clientY: window.innerHeight - 3 };
      box.dispatchEvent(new MouseEvent('contextmenu', at));
    });
    const menu = await waitInPage(browser, 'the page menu', () => {
      const el = document.querySelector('[data-testid="page-menu"]');
      if (!el) return null;
      const r = el.getBoundingClientRect();
      return { top: r.top, bottom: r.bottom, height: window.innerHeight };
    });
    await screenshot(browser, `look-page-menu-${theme}.png`);
    assert.ok(menu.top >= 0 && menu.bottom < menu.height, `${theme}: menu from ${menu.top} to ${menu.bottom} in ${menu.height} px`);
    await read(() => document.body.dispatchEvent(new MouseEvent('mousedown', { bubbles: true })));
    await waitInPage(browser, 'the menu closed', () => !document.querySelector('[data-testid="page-menu"]'));
  }
});

test('with 11 tabs the active one is always scrolled into view', async () => {
  for (let i = 1; i <= 10; i += 1) {
    const copy = join(work, `words-${i}.pdf`);
    copyFileSync(path, copy);
    await openDocument(browser, copy);
  }
  const ids = await read(() => window.rovozirovStore.getState().tabs.map((t) => t.id));
  assert.equal(ids.length, 11);
  const activeChipShown = () => {
    const strip = document.querySelector('.rz-tabstrip-scroll').getBoundingClientRect();
    const chip = document.querySelector('[data-tab-id][aria-selected="true"]').getBoundingClientRect();
    return chip.left >= strip.left - 1 && chip.right <= strip.right + 1;
  };
  await waitInPage(browser, 'the last tab in view', activeChipShown);
  for (const id of [ids[0], ids[10], ids[4]]) {
    await store('setActiveTab', id);
    await waitInPage(browser, `tab ${id} in view`, activeChipShown);
  }
  await store('setActiveTab', ids[0]);
  await inBothThemes('eleven-tabs', async () => assert.ok(await read(activeChipShown)));
  for (const id of ids.slice(1)) await store('closeTab', id);
});

test('the drop ring of the document area is drawn over the sidebar and the viewer', async () => {
  await store('setSidebarMode', 'thumbnails');
  const activeId = await read(() => window.rovozirovStore.getState().activeTabId);
  await store('setHoveredDropTabId', activeId);
  await (await browser.$('.rz-drop-caption')).waitForDisplayed();
  const edges = await read(() => {
    const r = document.querySelector('[data-testid="document-area"]').getBoundingClientRect();
    const middle = Math.round(r.top + r.height / 2);
    // The sidebar's rail at the left edge, the viewer at the right one.
    return [
      [Math.round(r.left) + 1, middle],
      [Math.round(r.right) - 2, middle],
    ];
  });
  for (const theme of THEMES) {
    await setTheme(theme);
    const picture = await screenshot(browser, `look-drop-ring-${theme}.png`);
    for (const [x, y] of edges) {
      const [r, g, b] = picture.pixel(x, y);
      assert.ok(Math.abs(r - 0x10) < 30 && Math.abs(g - 0xb9) < 30 && Math.abs(b - 0x81) < 30, `${theme}: ring at ${x},${y} is ${[r, g, b]}`);
    }
  }
  await setTheme('dark');
  await store('setHoveredDropTabId', null);
});

test('dots of dark and light mark colours show in the Tags list', async () => {
  const colours = ['#111827', '#000000', '#FFFFFF'];
  await read((colours) => {
    const state = window.rovozirovStore.getState();
    colours.forEach((color, i) =>
      state.addAnnotation({ id: `dot-${i}`, page: 1, kind: 'rect', x: 0.1, y: 0.5 + i * 0.05, width: 0.1, height: 0.03, color }),
    );
  }, colours);
  await store('setSidebarMode', 'annotations');
  // The list follows the document's order: these three come last.
  await waitInPage(browser, 'the dots', () => document.querySelectorAll('.rz-mark-dot').length >= 3);
  for (const theme of THEMES) {
    await setTheme(theme);
    const spots = await read(() =>
      [...document.querySelectorAll('.rz-mark-dot')].slice(-3).map((dot) => {
        const r = dot.getBoundingClientRect();
        return { left: Math.floor(r.left) - 2, top: Math.floor(r.top) - 2, right: Math.ceil(r.right) + 2, bottom: Math.ceil(r.bottom) + 2, panel: window.__look.background(dot.parentElement) };
      }),
    );
    const picture = await screenshot(browser, `look-tag-dots-${theme}.png`);
    spots.forEach((spot, i) => {
      let best = 0;
      for (let y = spot.top; y <= spot.bottom; y += 1) {
        for (let x = spot.left; x <= spot.right; x += 1) best = Math.max(best, contrast(picture.pixel(x, y), spot.panel));
      }
      assert.ok(best >= 3, `${theme}: the ${colours[i]} dot stands out by ${best.toFixed(2)} only`);
    });
  }
  await setTheme('dark');
  await store('setSidebarMode', 'thumbnails');
});

test('at the smallest box size the delete button covers none of the resize handles', async () => {
  await read(() => {
    const state = window.rovozirovStore.getState();
    // The smallest box a resize leaves: 5 % wide, 2 % high.
    state.addAnnotation({ id: 'tiny', page: 1, kind: 'rect', x: 0.5, y: 0.2, width: 0.05, height: 0.02, color: '#2563EB' });
    state.setSelectedAnnotationId('tiny');
  });
  const mark = await browser.$('[data-annotation-id="tiny"]');
  await mark.waitForExist({ timeout: 20000 });
  await mark.moveTo();
  await (await mark.$('.rz-mark-delete')).waitForDisplayed();
  await inBothThemes('small-mark-hover', async () => {
    const hits = await read(() => {
      const mark = document.querySelector('[data-annotation-id="tiny"]');
      const handles = [...mark.querySelectorAll('.rz-mark-handle')].map((handle) => {
        const r = handle.getBoundingClientRect();
        const points = [
          [r.left + r.width / 2, r.top + r.height / 2],
          [r.left + 1, r.top + 1],
          [r.right - 1, r.top + 1],
          [r.left + 1, r.bottom - 1],
          [r.right - 1, r.bottom - 1],
        ];
        return { handle: handle.className, free: points.every(([x, y]) => document.elementFromPoint(x, y) === handle) };
      });
      const button = mark.querySelector('.rz-mark-delete').getBoundingClientRect();
      const centre = document.elementFromPoint(button.left + button.width / 2, button.top + button.height / 2);
      return { handles, button: Boolean(centre?.closest('.rz-mark-delete')) };
    });
    assert.equal(hits.handles.length, 8);
    for (const { handle, free } of hits.handles) assert.ok(free, `${handle} is covered`);
    assert.ok(hits.button, 'the delete button can be pressed');
  });
});
