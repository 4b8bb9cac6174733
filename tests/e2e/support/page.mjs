// Steps in the page that several interface tests share: opening documents
// through the store, opening dialogs, reading the store, setting fields.

import assert from 'node:assert/strict';
import { existsSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { outDir } from './app.mjs';

/** Opens the file at `path` in a tab, as the open command does; answers the tab's id. */
export async function openDocument(browser, path) {
  return browser.execute(async (path) => {
    const backend = window.rovozirovBackend;
    const [bytes, info] = await Promise.all([backend.readPdfBytes(path), backend.getPdfInfo(path).catch(() => null)]);
    const store = window.rovozirovStore.getState();
    store.openTab(path, info?.fileName ?? path.split('/').pop(), bytes, info);
    return window.rovozirovStore.getState().activeTabId;
  }, path);
}

export function openModal(browser, id) {
  return browser.execute((id) => window.rovozirovStore.getState().setActiveModal(id), id);
}

export const byTestId = (browser, id) => browser.$(`[data-testid="${id}"]`);

export async function click(browser, id) {
  const element = await byTestId(browser, id);
  try {
    await element.waitForClickable({ timeout: 20000 });
  } catch (error) {
    // Say what stood in the way, and keep the window's picture of it.
    const blocker = await browser.execute((id) => {
      const target = document.querySelector(`[data-testid="${id}"]`);
      if (!target) return 'no such element';
      const box = target.getBoundingClientRect();
      const top = document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2);
      const name = (el) => (el ? `${el.tagName.toLowerCase()}${el.dataset?.testid ? `[${el.dataset.testid}]` : ''}.${el.className}` : 'nothing');
      return `box ${Math.round(box.x)},${Math.round(box.y)} ${Math.round(box.width)}x${Math.round(box.height)}, disabled ${target.disabled === true}, on top: ${name(top)}`;
    }, id);
    await screenshot(browser, `not-clickable-${id}`).catch(() => {});
    error.message += ` (${blocker})`;
    throw error;
  }
  await element.click();
}

/** Sets a select or text field the way typing or choosing does, so React sees the change. */
export function setField(browser, id, value) {
  return browser.execute(
    (id, value) => {
      const el = document.querySelector(`[data-testid="${id}"]`);
      const proto = el instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
      Object.getOwnPropertyDescriptor(proto, 'value').set.call(el, value);
      el.dispatchEvent(new Event(el instanceof HTMLSelectElement ? 'change' : 'input', { bubbles: true }));
    },
    id,
    value,
  );
}

export async function textOf(browser, id) {
  return (await byTestId(browser, id)).getText();
}

export async function screenshot(browser, name) {
  // The window's picture is the last frame painted: let the latest change reach one.
  await browser.executeAsync((done) => requestAnimationFrame(() => requestAnimationFrame(() => done())));
  await browser.saveScreenshot(join(outDir, `${name}.png`));
}

/** The active tab's bytes written to `path` (the tab has not been saved). */
export async function writeActiveTabBytes(browser, path) {
  const bytes = await browser.execute(() => Array.from(window.rovozirovStore.getState().getActiveTab().pdfBytes));
  writeFileSync(path, Buffer.from(bytes));
}

/** Waits for the convert dialog's result line, checks that `path` was written, closes the dialog; answers the path and the line. */
export async function convertResult(browser, path, file) {
  await browser.waitUntil(async () => (await byTestId(browser, 'convert-result')).isExisting(), {
    timeout: 300000,
    interval: 250,
    timeoutMsg: `no result for ${file}`,
  });
  assert.ok(existsSync(path), `${file} was written`);
  const result = await textOf(browser, 'convert-result');
  await click(browser, 'convert-close');
  return { path, result };
}
