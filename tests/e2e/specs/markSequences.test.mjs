// Marks made, typed, moved, undone and saved in the real window as a user
// does, then the written file read back by qpdf and poppler: every mark on
// its page, where it was drawn, once, with its text readable.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { outDir, removeDir } from '../support/app.mjs';
import {
  activateTab,
  checkedPageCount,
  clickId as clickTestId,
  closeWindowSavingAll,
  screenshot,
  startDocumentWindow,
  toastCount,
  waitForToast,
  waitIdle as waitUntilIdle,
  waitInPage,
} from '../support/documents.mjs';
import { pdfFile, textLine } from '../support/pdf.mjs';

let app;
let browser;
let work;
const file = (name) => join(work, name);

/**
 * Pages of one line of Helvetica each; a page may carry its own MediaBox,
 * CropBox and /Rotate. The line stands 72 points right of and 400 above the
 * shown box's lower-left corner.
 */
function boxedPdf(pages) {
  const objects = [null, ['<< /Type /Catalog /Pages 2 0 R >>'], null, ['<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>']];
  const ids = pages.map((_, i) => 4 + 2 * i);
  objects[2] = [`<< /Type /Pages /Kids [${ids.map((id) => `${id} 0 R`).join(' ')}] /Count ${pages.length} >>`];
  pages.forEach(({ text, media = [0, 0, 612, 792], crop, rotate }, i) => {
    const [x0, y0] = crop ?? media;
    const content = textLine(text, x0 + 72, y0 + 400, 20);
    const extra = `${crop ? `/CropBox [${crop.join(' ')}] ` : ''}${rotate ? `/Rotate ${rotate} ` : ''}`;
    objects[ids[i]] = [`<< /Type /Page /Parent 2 0 R /MediaBox [${media.join(' ')}] ${extra}/Resources << /Font << /F1 3 0 R >> >> /Contents ${ids[i] + 1} 0 R >>`];
    objects[ids[i] + 1] = [`<< /Length ${content.length} >>\nstream\n${content}\nendstream`];
  });
  return pdfFile(objects);
}

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'rovozirov-e2e-marks-'));
  writeFileSync(file('notes.pdf'), boxedPdf([{ text: 'Notes one' }, { text: 'Notes two' }]));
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
const waitIdle = () => waitUntilIdle(browser);
const active = () =>
  browser.execute(() => {
    const tab = window.rovozirovStore.getState().getActiveTab();
    return tab && { id: tab.id, name: tab.fileName, dirty: tab.isDirty, currentPage: tab.currentPage, marks: tab.annotations };
  });

async function open(name) {
  app.dialogScript({ open: [file(name)] });
  await clickId('title-open');
  await waitInPage(browser, `${name} open`, (n) => window.rovozirovStore.getState().getActiveTab()?.fileName === n, name);
  await waitIdle();
  await pageRect();
}

async function closeActive() {
  const { id } = await active();
  await store('closeTab', id);
}

/** The active page's overlay on screen, once it has a size and has kept it for two frames. */
function pageRect() {
  return waitInPage(browser, 'the page at rest', async () => {
    const read = () => {
      const el = document.querySelector('[data-testid="annotation-overlay"]');
      if (!el) return null;
      const r = el.getBoundingClientRect();
      return r.width > 0 ? { left: r.left, top: r.top, width: r.width, height: r.height } : null;
    };
    const first = read();
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    const second = read();
    return first && second && JSON.stringify(first) === JSON.stringify(second) ? second : null;
  });
}

/** Viewport coordinates of a point of the active page given in page fractions, scrolled into view first. */
async function pagePoint(fx, fy) {
  await pageRect();
  await browser.execute((fx, fy) => {
    const overlay = document.querySelector('[data-testid="annotation-overlay"]');
    const r = overlay.getBoundingClientRect();
    const [x, y] = [r.left + fx * r.width, r.top + fy * r.height];
    for (let el = overlay.parentElement; el; el = el.parentElement) {
      const style = getComputedStyle(el);
      if (!/(auto|scroll)/.test(style.overflow + style.overflowX + style.overflowY)) continue;
      const box = el.getBoundingClientRect();
      if (x < box.left + 20 || x > box.right - 40) el.scrollLeft += x - (box.left + box.width / 2);
      if (y < box.top + 20 || y > box.bottom - 40) el.scrollTop += y - (box.top + box.height / 2);
      break;
    }
  }, fx, fy);
  const rect = await pageRect();
  return { x: Math.round(rect.left + fx * rect.width), y: Math.round(rect.top + fy * rect.height) };
}

async function gesture(points) {
  const [first, ...rest] = points;
  let action = browser.action('pointer', { parameters: { pointerType: 'mouse' } }).move({ x: first.x, y: first.y, origin: 'viewport' }).down();
  for (const p of rest) action = action.move({ x: p.x, y: p.y, origin: 'viewport', duration: 10 });
  await action.up().perform();
}

const pressPage = async (fx, fy) => gesture([await pagePoint(fx, fy)]);

/** Types `text` into the focused field as an input event would bring it (any script, no key repeats lost). */
async function typeIntoFocused(text) {
  await waitInPage(browser, 'a focused text field', () => document.activeElement instanceof HTMLTextAreaElement || document.activeElement instanceof HTMLInputElement);
  await browser.execute((text) => {
    const field = document.activeElement;
    const proto = field instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
    Object.getOwnPropertyDescriptor(proto, 'value').set.call(field, field.value + text);
    field.dispatchEvent(new Event('input', { bubbles: true }));
  }, text);
}

async function save() {
  const since = await toastCount(browser);
  await browser.keys(['Control', 's']);
  const toast = await waitForToast(browser, '', since);
  await waitIdle();
  return toast;
}

/** The page's text as poppler reads it. */
const pageText = (path, page) => execFileSync('pdftotext', ['-f', String(page), '-l', String(page), path, '-'], { encoding: 'utf8' });

test('a note and a free text still being typed when Ctrl+S is pressed are in the saved file, once', async () => {
  await open('notes.pdf');
  // A clean tab: the typing is the only change.
  await store('setActiveTool', 'note');
  await pressPage(0.5, 0.2);
  await typeIntoFocused('Remember this');
  assert.equal(await save(), 'Changes saved successfully!');
  assert.match(pageText(file('notes.pdf'), 1), /Remember this/);
  assert.equal((await active()).dirty, false, 'nothing left unsaved after the save');
  // A note committed on page 2, then free text still being typed in place there.
  await store('setCurrentPage', 2);
  await pageRect();
  await pressPage(0.5, 0.6);
  await typeIntoFocused('Заметка Ωμέγα 你好 مرحبا');
  await browser.keys(['Control', 'Enter']);
  await store('setActiveTool', 'text');
  await pressPage(0.1, 0.1);
  await typeIntoFocused('Typed in place');
  await shot('marks-typing-before-save.png');
  assert.equal(await save(), 'Changes saved successfully!');
  checkedPageCount(file('notes.pdf'));
  const [one, two] = [pageText(file('notes.pdf'), 1), pageText(file('notes.pdf'), 2)];
  assert.equal(one.match(/Remember this/g)?.length, 1, one);
  assert.match(two, /Typed in place/);
  // The Arabic word joined and drawn from the right: poppler reads its joined forms back in reading order.
  assert.match(two, /Заметка Ωμέγα 你好\s+\u202B?\uFEE3\uFEAE\uFEA3\uFE92\uFE8E/);
  const after = await active();
  assert.deepEqual([after.dirty, after.marks.length], [false, 0]);
  await store('setActiveTool', 'select');
  await closeActive();
});

/** The shown page (its crop box, turned by its /Rotate) rendered by poppler: a finder of coloured areas. */
function shownPage(path, page, dpi = 36) {
  const ppm = execFileSync('pdftoppm', ['-cropbox', '-r', String(dpi), '-f', String(page), '-l', String(page), path], { maxBuffer: 64 << 20 });
  const header = /^P6\s+(\d+)\s+(\d+)\s+255\s/.exec(ppm.subarray(0, 64).toString('latin1'));
  const [width, height] = [Number(header[1]), Number(header[2])];
  const data = ppm.subarray(header[0].length);
  return {
    width,
    height,
    /** The box, in fractions of the shown page, of the pixels that pass `test`; null when none do. */
    boxOf(test) {
      let [x0, y0, x1, y1] = [Infinity, Infinity, -1, -1];
      for (let y = 0; y < height; y++) {
        for (let x = 0; x < width; x++) {
          const i = (y * width + x) * 3;
          if (!test([data[i], data[i + 1], data[i + 2]])) continue;
          x0 = Math.min(x0, x);
          y0 = Math.min(y0, y);
          x1 = Math.max(x1, x + 1);
          y1 = Math.max(y1, y + 1);
        }
      }
      return x1 < 0 ? null : { x: x0 / width, y: y0 / height, width: (x1 - x0) / width, height: (y1 - y0) / height };
    },
  };
}

const red = ([r, g, b]) => r > 200 && g < 90 && b < 90;
const blue = ([r, g, b]) => b > 180 && r < 90 && g < 120;
const magenta = ([r, g, b]) => r > 180 && b > 180 && g < 90;
const green = ([r, g, b]) => g > 150 && r < 90 && b < 90;

function assertNear(found, expected, what, tolerance = 0.03) {
  assert.ok(found, `${what}: nothing found`);
  for (const key of Object.keys(expected)) {
    assert.ok(Math.abs(found[key] - expected[key]) <= tolerance, `${what}: ${key} ${found[key].toFixed(3)}, drawn at ${expected[key].toFixed(3)} (${JSON.stringify(found)})`);
  }
}

async function drag(tool, color, from, to) {
  await store('setActiveTool', tool);
  await store('setToolColor', color);
  const count = (await active()).marks.length;
  const [a, b] = [await pagePoint(...from), await pagePoint(...to)];
  const steps = Array.from({ length: 6 }, (_, i) => ({ x: Math.round(a.x + ((b.x - a.x) * (i + 1)) / 6), y: Math.round(a.y + ((b.y - a.y) * (i + 1)) / 6) }));
  await gesture([a, ...steps]);
  await waitInPage(browser, `the ${tool} mark`, (n) => window.rovozirovStore.getState().getActiveTab().annotations.length === n + 1, count);
}

test('shapes, ink and stamps drawn on turned, shifted and cropped pages at 50% and 200% lie in the saved file where they were drawn', async () => {
  const pages = [
    { text: 'Upright' },
    { text: 'Quarter', rotate: 90 },
    { text: 'Half', rotate: 180 },
    { text: 'Three quarters', rotate: 270 },
    { text: 'Shifted', media: [100, 200, 712, 992] },
    { text: 'Cropped', crop: [50, 100, 562, 692] },
    { text: 'All of it', media: [100, 200, 712, 992], crop: [150, 250, 662, 892], rotate: 90 },
  ];
  writeFileSync(file('boxes.pdf'), boxedPdf(pages));
  await open('boxes.pdf');
  const rect = { x: 0.15, y: 0.1, width: 0.3, height: 0.15 };
  for (let page = 1; page <= pages.length; page++) {
    await store('setCurrentPage', page);
    await store('setZoom', page % 2 ? 0.5 : 2);
    await waitInPage(browser, `page ${page} shown`, (p) => window.rovozirovStore.getState().getActiveTab().currentPage === p, page);
    await pageRect();
    await drag('rect', '#FF0000', [rect.x, rect.y], [rect.x + rect.width, rect.y + rect.height]);
    await drag('ink', '#00C000', [0.2, 0.35], [0.4, 0.45]);
    await drag('ellipse', '#0000FF', [0.55, 0.1], [0.85, 0.25]);
    await store('setActiveTool', 'stamp');
    await store('setToolColor', '#FF00FF');
    await pressPage(0.6, 0.6);
    await waitInPage(browser, 'the stamp', () => window.rovozirovStore.getState().getActiveTab().annotations.at(-1).kind === 'stamp');
  }
  await shot('marks-boxes-drawn.png');
  const drawn = (await active()).marks;
  assert.equal(await save(), 'Changes saved successfully!');
  assert.equal(checkedPageCount(file('boxes.pdf')), pages.length);
  for (let page = 1; page <= pages.length; page++) {
    const shown = shownPage(file('boxes.pdf'), page);
    const marks = drawn.filter((m) => m.page === page);
    for (const [mark, colour] of [[marks[0], red], [marks[1], green], [marks[2], blue], [marks[3], magenta]]) {
      assertNear(shown.boxOf(colour), { x: mark.x, y: mark.y, width: mark.width, height: mark.height }, `page ${page}: the ${mark.kind}`);
    }
  }
  await closeActive();
});

async function pageCommand(page, menu, item, toast) {
  await store('setCurrentPage', page);
  await clickId('ribbon-tab-home');
  const since = await toastCount(browser);
  await clickId(menu);
  if (item === 'confirm') {
    await (await browser.$('[data-testid="confirm-dialog"]')).waitForDisplayed({ timeout: 30000 });
    await clickId('confirm-ok');
  } else await clickId(item);
  await waitForToast(browser, toast, since);
  await waitIdle();
}

/** Ctrl+Z or Ctrl+Y, waited for until the tab has moved in its history. */
async function step(key) {
  const before = await browser.execute(() => window.rovozirovStore.getState().getActiveTab().historyIndex);
  await browser.keys(['Control', key]);
  await waitInPage(browser, key === 'z' ? 'undo' : 'redo', (index) => window.rovozirovStore.getState().getActiveTab().historyIndex !== index, before);
  await waitIdle();
}

const marksOn = async () => (await active()).marks.map((m) => `${m.kind}@${m.page}`).sort();

test('marks follow page deletes, inserts and their undo; moved, resized, recoloured and deleted marks are saved as last seen', async () => {
  writeFileSync(file('pages.pdf'), boxedPdf([{ text: 'First' }, { text: 'Second' }, { text: 'Third' }]));
  await open('pages.pdf');
  await store('setZoom', 0.8);
  await store('setCurrentPage', 2);
  await drag('rect', '#FF0000', [0.2, 0.2], [0.4, 0.3]);
  await store('setCurrentPage', 3);
  await drag('highlight', '#0000FF', [0.2, 0.6], [0.5, 0.65]);
  assert.deepEqual(await marksOn(), ['highlight@3', 'rect@2']);
  await pageCommand(1, 'home-delete', 'confirm', 'Page 1 deleted');
  assert.deepEqual(await marksOn(), ['highlight@2', 'rect@1']);
  await pageCommand(1, 'home-insert', 'menu-insert-blank', 'Blank page inserted after page 1');
  assert.deepEqual(await marksOn(), ['highlight@3', 'rect@1']);
  await step('z');
  await step('z');
  assert.deepEqual(await marksOn(), ['highlight@3', 'rect@2']);

  // The rectangle on page 2: moved by a drag, resized, the resize undone and redone, recoloured.
  await store('setCurrentPage', 2);
  await store('setActiveTool', 'select');
  const rect = (await active()).marks.find((m) => m.kind === 'rect');
  await gesture([await pagePoint(0.3, 0.2), await pagePoint(0.35, 0.3), await pagePoint(0.4, 0.4), await pagePoint(0.4, 0.4)]);
  await waitInPage(browser, 'the move', (id) => window.rovozirovStore.getState().getActiveTab().annotations.find((m) => m.id === id).y > 0.25, rect.id);
  const moved = (await active()).marks.find((m) => m.id === rect.id);
  const handle = await browser.execute((id) => {
    const r = document.querySelector(`[data-annotation-id="${id}"] .rz-handle-se`).getBoundingClientRect();
    return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };
  }, rect.id);
  await gesture([handle, { x: handle.x + 30, y: handle.y + 30 }, { x: handle.x + 60, y: handle.y + 60 }]);
  await waitInPage(browser, 'the resize', (id, w) => window.rovozirovStore.getState().getActiveTab().annotations.find((m) => m.id === id).width > w, rect.id, moved.width);
  await step('z');
  assert.deepEqual((await active()).marks.find((m) => m.id === rect.id), moved, 'the resize undone in one step');
  await step('y');
  const resized = (await active()).marks.find((m) => m.id === rect.id);
  assert.ok(resized.width > moved.width && resized.height > moved.height);
  await store('updateAnnotation', rect.id, { color: '#00C000' });
  // The highlight on page 3 deleted with the Delete key, undone, deleted again.
  await store('setCurrentPage', 3);
  const mark = (await active()).marks.find((m) => m.kind === 'highlight');
  await store('setSelectedAnnotationId', mark.id);
  await browser.keys('Delete');
  await waitInPage(browser, 'the delete', () => window.rovozirovStore.getState().getActiveTab().annotations.length === 1);
  await step('z');
  assert.deepEqual(await marksOn(), ['highlight@3', 'rect@2']);
  await store('setSelectedAnnotationId', mark.id);
  await browser.keys('Delete');
  await waitInPage(browser, 'the delete', () => window.rovozirovStore.getState().getActiveTab().annotations.length === 1);
  await shot('marks-page-edits.png');

  assert.equal(await save(), 'Changes saved successfully!');
  assert.equal(checkedPageCount(file('pages.pdf')), 3);
  assertNear(shownPage(file('pages.pdf'), 2).boxOf(green), { x: resized.x, y: resized.y, width: resized.width, height: resized.height }, 'the moved, resized, recoloured rectangle');
  for (const page of [1, 2, 3]) assert.equal(shownPage(file('pages.pdf'), page).boxOf(red), null, `page ${page}: no red left`);
  for (const page of [1, 3]) assert.equal(shownPage(file('pages.pdf'), page).boxOf(green), null, `page ${page}: no rectangle`);
  assert.equal(shownPage(file('pages.pdf'), 3).boxOf(blue), null, 'the deleted highlight is not saved');
  // A second save of the reopened document writes no mark twice.
  await closeActive();
  await open('pages.pdf');
  await store('setCurrentPage', 2);
  await drag('rect', '#0000FF', [0.6, 0.7], [0.8, 0.8]);
  assert.equal(await save(), 'Changes saved successfully!');
  const text = execFileSync('qpdf', ['--qdf', '--object-streams=disable', file('pages.pdf'), '-'], { maxBuffer: 64 << 20 }).toString('latin1');
  assert.equal(text.split('0.000 0.753 0.000 RG').length - 1, 1, 'the green rectangle drawn once');
  await closeActive();
});

test('marks on two tabs, a note left open while switching, undo in one tab, both saved: each file holds its own marks', async () => {
  writeFileSync(file('left.pdf'), boxedPdf([{ text: 'Left one' }, { text: 'Left two' }]));
  writeFileSync(file('right.pdf'), boxedPdf([{ text: 'Right one' }, { text: 'Right two' }]));
  await open('left.pdf');
  await store('setZoom', 0.8);
  await store('setCurrentPage', 2);
  await drag('rect', '#FF0000', [0.2, 0.2], [0.4, 0.3]);
  await open('right.pdf');
  await store('setZoom', 0.8);
  await drag('ellipse', '#0000FF', [0.5, 0.5], [0.7, 0.6]);
  await drag('ink', '#00C000', [0.1, 0.8], [0.3, 0.9]);
  // A note typed on the right tab, then the left tab's chip clicked: the note stays with the right tab.
  await store('setActiveTool', 'note');
  await pressPage(0.6, 0.1);
  await typeIntoFocused('Right note');
  await activateTab(browser, 'left.pdf');
  assert.deepEqual(await marksOn(), ['rect@2']);
  await drag('highlight', '#0000FF', [0.2, 0.6], [0.5, 0.65]);
  await step('z');
  assert.deepEqual(await marksOn(), ['rect@2']);
  await activateTab(browser, 'right.pdf');
  assert.deepEqual(await marksOn(), ['ellipse@1', 'ink@1', 'note@1']);
  await step('z');
  assert.deepEqual(await marksOn(), ['ellipse@1', 'ink@1']);
  await step('y');
  assert.equal(await save(), 'Changes saved successfully!');
  await activateTab(browser, 'left.pdf');
  assert.equal(await save(), 'Changes saved successfully!');
  await shot('marks-two-tabs.png');
  const [left, right] = [file('left.pdf'), file('right.pdf')];
  assert.equal(checkedPageCount(left), 2);
  assert.equal(checkedPageCount(right), 2);
  assert.ok(shownPage(left, 2).boxOf(red), 'the left rectangle');
  assert.equal(shownPage(left, 2).boxOf(blue), null, 'the undone highlight is not saved');
  assert.equal(shownPage(left, 1).boxOf(red), null);
  assert.ok(shownPage(right, 1).boxOf(blue) && shownPage(right, 1).boxOf(green), 'the right ellipse and ink');
  assert.match(pageText(right, 1), /Right note/);
  assert.doesNotMatch(pageText(left, 1) + pageText(left, 2), /Right note/);
  await closeActive();
  await closeActive();
});

test('text typed in place and then undone from the title bar comes back whole with redo, and is saved', async () => {
  writeFileSync(file('typed.pdf'), boxedPdf([{ text: 'Typed page' }]));
  await open('typed.pdf');
  await store('setZoom', 0.8);
  await store('setActiveTool', 'text');
  await pressPage(0.1, 0.15);
  await typeIntoFocused('Hello words');
  const typed = () => browser.execute(() => window.rovozirovStore.getState().getActiveTab().annotations.map((m) => m.text));
  assert.deepEqual(await typed(), ['Hello words']);
  await clickId('title-undo');
  await waitInPage(browser, 'the undo', () => window.rovozirovStore.getState().getActiveTab().annotations.every((m) => m.text !== 'Hello words'));
  await clickId('title-redo');
  await waitInPage(browser, 'the redo', () => window.rovozirovStore.getState().getActiveTab().historyIndex === window.rovozirovStore.getState().getActiveTab().history.length - 1);
  assert.deepEqual(await typed(), ['Hello words'], 'redo brings back what undo took');
  // Typing resumed in place, the focus taken by a ribbon tab, then Ctrl+Z and Ctrl+Y.
  const id = await browser.execute(() => window.rovozirovStore.getState().getActiveTab().annotations[0].id);
  await (await browser.$(`[data-annotation-id="${id}"]`)).doubleClick();
  await typeIntoFocused(' more');
  await clickId('ribbon-tab-home');
  const textIs = (text) => waitInPage(browser, `the text "${text}"`, (t) => window.rovozirovStore.getState().getActiveTab().annotations[0]?.text === t, text);
  await browser.keys(['Control', 'z']);
  await textIs('Hello words');
  await browser.keys(['Control', 'y']);
  await textIs('Hello words more');
  await store('setActiveTool', 'select');
  assert.equal(await save(), 'Changes saved successfully!');
  assert.match(pageText(file('typed.pdf'), 1), /Hello words more/);
  await closeActive();
});

test('a stamp, a note and a shape on a page turned after they were placed are saved where the turned page shows them', async () => {
  writeFileSync(file('turned.pdf'), boxedPdf([{ text: 'Turned page' }, { text: 'Other page' }]));
  await open('turned.pdf');
  await store('setZoom', 0.8);
  await store('setActiveTool', 'stamp');
  await store('setToolColor', '#FF00FF');
  await pressPage(0.3, 0.2);
  await waitInPage(browser, 'the stamp', () => window.rovozirovStore.getState().getActiveTab().annotations.length === 1);
  await drag('rect', '#FF0000', [0.5, 0.6], [0.8, 0.7]);
  await store('setActiveTool', 'note');
  await pressPage(0.1, 0.7);
  await typeIntoFocused('Turned note');
  await browser.keys(['Control', 'Enter']);
  await store('setActiveTool', 'select');
  await pageCommand(1, 'home-rotate', 'menu-rotate-right', 'Page 1 rotated');
  await step('z');
  await pageCommand(1, 'home-rotate', 'menu-rotate-right', 'Page 1 rotated');
  await pageRect();
  await shot('marks-turned-after.png');
  const marks = (await active()).marks;
  assert.equal(await save(), 'Changes saved successfully!');
  const shown = shownPage(file('turned.pdf'), 1);
  assert.ok(shown.width > shown.height, 'the page is shown turned');
  const [stamp, rect] = [marks.find((m) => m.kind === 'stamp'), marks.find((m) => m.kind === 'rect')];
  assertNear(shown.boxOf(red), { x: rect.x, y: rect.y, width: rect.width, height: rect.height }, 'the rectangle');
  const found = shown.boxOf(magenta);
  assertNear(found, { x: stamp.x, y: stamp.y }, 'the stamp', 0.04);
  assert.ok(found.width > found.height, 'the stamp reads upright on the turned page');
  assert.match(pageText(file('turned.pdf'), 1), /Turned note/);
  assert.doesNotMatch(pageText(file('turned.pdf'), 2), /Turned note|APPROVED/);
  await closeActive();
});

test('marks saved with Save As, then more marks saved twice: the copy holds each mark once, the first file none', async () => {
  writeFileSync(file('plain.pdf'), boxedPdf([{ text: 'Plain page' }]));
  const original = readFileSync(file('plain.pdf'));
  await open('plain.pdf');
  await store('setZoom', 0.8);
  await drag('rect', '#FF0000', [0.2, 0.2], [0.4, 0.3]);
  await store('setActiveTool', 'note');
  await pressPage(0.5, 0.5);
  await typeIntoFocused('Copy note');
  app.dialogScript({ save: file('plain-copy.pdf') });
  const since = await toastCount(browser);
  await browser.keys(['Control', 'Shift', 's']);
  assert.equal(await waitForToast(browser, 'Save', since), 'Saved to new file!');
  await waitInPage(browser, 'the copy shown', () => window.rovozirovStore.getState().getActiveTab().fileName === 'plain-copy.pdf');
  await waitIdle();
  assert.deepEqual([(await active()).dirty, (await active()).marks.length], [false, 0]);
  assert.equal(await save(), 'No new changes to save.');
  await drag('ellipse', '#0000FF', [0.5, 0.7], [0.7, 0.8]);
  assert.equal(await save(), 'Changes saved successfully!');
  await drag('ink', '#00C000', [0.1, 0.85], [0.3, 0.9]);
  assert.equal(await save(), 'Changes saved successfully!');
  const copy = file('plain-copy.pdf');
  assert.equal(checkedPageCount(copy), 1);
  const text = pageText(copy, 1);
  assert.equal(text.match(/Copy note/g)?.length, 1, text);
  const content = execFileSync('qpdf', ['--qdf', '--object-streams=disable', copy, '-'], { maxBuffer: 64 << 20 }).toString('latin1');
  for (const colour of ['1.000 0.000 0.000 RG', '0.000 0.000 1.000 RG', '0.000 0.753 0.000 RG']) {
    assert.equal(content.split(colour).length - 1, 1, `${colour} drawn once`);
  }
  assert.ok(readFileSync(file('plain.pdf')).equals(original), 'the first file is left as it was');
  await closeActive();
});

// Last: the window closes.
test('closing the window while a note is still being typed on a saved document asks first, and Save All writes the note', async () => {
  writeFileSync(file('last.pdf'), boxedPdf([{ text: 'Last page' }]));
  await open('last.pdf');
  await store('setActiveTool', 'note');
  await pressPage(0.4, 0.3);
  await typeIntoFocused('Last words');
  assert.ok(await closeWindowSavingAll(app), 'the window is gone');
  assert.equal(checkedPageCount(file('last.pdf')), 1);
  assert.match(pageText(file('last.pdf'), 1), /Last words/);
});
