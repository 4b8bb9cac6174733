// The ribbon's own small jobs in the real window: pinned tools that survive a
// restart, the file path on the X clipboard (and the toast when the clipboard
// refuses), the e-mail handed to the desktop's mail handler, reading a page
// aloud, and the page size.

import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { newDataHome, outDir, removeDir } from '../support/app.mjs';
import { clickId as clickTestId, screenshot, startDocumentWindow, toastCount, toastsSince, waitForToast, waitInPage } from '../support/documents.mjs';
import { placedTextPdf } from '../support/pdf.mjs';
import { clipboardText, windowExists } from '../support/x11.mjs';

const work = mkdtempSync(join(tmpdir(), 'rovozirov-e2e-ribbon-actions-'));
const file = (name) => join(work, name);
const dataHome = newDataHome();

// The desktop's handler is a stand-in that writes down what it was handed.
const handed = file('handed.txt');
writeFileSync(file('xdg-open'), `#!/bin/sh\nprintf '%s\\n' "$1" >> '${handed}'\n`);
chmodSync(file('xdg-open'), 0o755);
const handedAddresses = () => (existsSync(handed) ? readFileSync(handed, 'utf8').trim().split('\n') : []);
const env = { PATH: `${work}:${process.env.PATH}` };

let app;
let browser;

async function start() {
  app = await startDocumentWindow({ dataHome, env });
  browser = app.browser;
}

before(async () => {
  const lines = Array.from({ length: 6 }, (_, i) => ({
    text: `Line ${i + 1}: revenue grew steadily in the third quarter across every region we serve.`,
    x: 40,
    y: 760 - i * 22,
    size: 10,
  }));
  writeFileSync(file('Quarterly report & notes.pdf'), placedTextPdf([lines]));
  writeFileSync(file('a4.pdf'), placedTextPdf([[{ text: 'An A4 page', x: 72, y: 760 }]], [595, 842]));
  await start();
});

after(async () => {
  await app?.close();
  removeDir(work);
  removeDir(dataHome);
});

const clickId = (id) => clickTestId(browser, id);
const shot = (name) => screenshot(browser, join(outDir, name));

async function open(path) {
  app.dialogScript({ open: [path] });
  await clickId('title-open');
  await waitInPage(browser, 'the document', (name) => window.rovozirovStore.getState().getActiveTab()?.fileName === name, path.split('/').pop());
  await waitInPage(browser, 'the command to end', () => window.rovozirovStore.getState().busyMessage === null);
}

async function press(id) {
  const since = await toastCount(browser);
  await clickId(id);
  return since;
}

const pinnedLabels = (group) =>
  browser.execute((group) => [...document.querySelectorAll(`[data-testid="group-${group}-favorites"] [data-testid*="-fav-"]`)].map((b) => b.textContent), group);

test('"Share" puts the file path on the X clipboard; a clipboard that refuses gives the failure toast instead', async () => {
  const path = file('Quarterly report & notes.pdf');
  await open(path);
  await clickId('ribbon-tab-share');
  let since = await press('share-share');
  assert.equal(await waitForToast(browser, 'PDF file path', since), 'PDF file path copied to clipboard!');
  assert.equal(await clipboardText(app.display), path);

  await browser.execute(() => {
    navigator.clipboard.writeText = () => Promise.reject(new DOMException('The clipboard is locked', 'NotAllowedError'));
  });
  since = await press('share-share');
  assert.equal(await waitForToast(browser, 'Copy to clipboard failed', since), 'Copy to clipboard failed: The clipboard is locked');
  assert.deepEqual(await toastsSince(browser, since), ['Copy to clipboard failed: The clipboard is locked']);
});

test('"Email Attachment" hands the exact mailto: address to the desktop', async () => {
  await clickId('share-email');
  await browser.waitUntil(async () => handedAddresses().length === 1, { timeout: 30000, timeoutMsg: 'nothing reached xdg-open' });
  assert.deepEqual(handedAddresses(), [
    'mailto:?subject=Quarterly%20report%20%26%20notes.pdf&body=Attached%20PDF%20document%3A%20Quarterly%20report%20%26%20notes.pdf',
  ]);
  assert.equal(await browser.execute(() => location.href), 'app://localhost/');
});

test('"Voice Over" reads the page aloud, and a second press stops it', async () => {
  await clickId('ribbon-tab-accessibility');
  // Without a sound card the voice is over a moment after it starts, so the
  // second press is made from the page the moment speech is heard.
  await browser.execute(() => {
    window.__voice = [];
    const timer = setInterval(() => {
      if (!speechSynthesis.speaking) return;
      clearInterval(timer);
      window.__voice.push('speaking');
      document.querySelector('[data-testid="accessibility-voice"]').click();
      window.__voice.push(speechSynthesis.speaking ? 'still speaking' : 'stopped');
    }, 5);
  });
  const since = await press('accessibility-voice');
  assert.deepEqual(await waitInPage(browser, 'the voice to stop', () => window.__voice.length === 2 && window.__voice), ['speaking', 'stopped']);
  assert.deepEqual(await toastsSince(browser, since), ['Reading page 1 aloud...', 'Voice Over stopped.']);
  assert.equal(await (await browser.$('[data-testid="accessibility-voice"]')).getText(), 'Voice Over');
  await shot('ribbon-accessibility.png');
});

test('"Measure" gives the page size of A4 and US Letter pages', async () => {
  await clickId('ribbon-tab-review');
  let since = await press('review-measure');
  assert.equal(await waitForToast(browser, 'Page 1', since), 'Page 1: 612 × 792 pt (215.9 × 279.4 mm)');
  await open(file('a4.pdf'));
  await clickId('ribbon-tab-review');
  since = await press('review-measure');
  assert.equal(await waitForToast(browser, 'Page 1', since), 'Page 1: 595 × 842 pt (209.9 × 297.0 mm)');
});

test('pinned tools show in their fixed order and survive a restart', async () => {
  await clickId('ribbon-tab-customize');
  await clickId('customize-add-tools');
  await clickId('menu-customFavorites-ocr');
  await clickId('menu-customFavorites-compress');
  assert.deepEqual(await pinnedLabels('customize'), ['Compress', 'OCR Scan']);
  await shot('ribbon-favorites.png');
  assert.deepEqual(await browser.execute(() => localStorage.getItem('rovozirov_favorite_tools_v1')), '["ocr","compress"]');

  // The program ends the way it does after its unsaved-changes question.
  await browser.execute(() => {
    setTimeout(() => window.__ROVOZIROV__.invoke('plugin:window|destroy', {}), 300);
  });
  const deadline = Date.now() + 30000;
  while ((await windowExists(app.display, 'RovoziRov \u2014 Desktop PDF Suite')) && Date.now() < deadline) {
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  await app.close();
  await start();
  assert.deepEqual(await pinnedLabels('home'), ['Compress', 'OCR Scan']);
  await clickId('ribbon-tab-customize');
  assert.deepEqual(await pinnedLabels('customize'), ['Compress', 'OCR Scan']);
});
