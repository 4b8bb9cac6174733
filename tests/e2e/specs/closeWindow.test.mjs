// The window's close button with two unsaved documents: the question, then
// Save All writes both and ends the program. (With nothing unsaved the window
// closes at once: window.test.mjs.)

import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { outDir, removeDir, startApp } from '../support/app.mjs';
import { checkedPageCount, chip, dialogText, screenshot } from '../support/documents.mjs';
import { textPdf } from '../support/pdf.mjs';
import { requestClose, windowExists } from '../support/x11.mjs';

const title = 'RovoziRov \u2014 Desktop PDF Suite';
let work;
before(() => {
  work = mkdtempSync(join(tmpdir(), 'rovozirov-e2e-close-'));
  writeFileSync(join(work, 'alpha.pdf'), textPdf(['Alpha one', 'Alpha two']));
  writeFileSync(join(work, 'beta.pdf'), textPdf(['Beta']));
});
after(() => removeDir(work));

async function openBoth(app) {
  const { browser } = app;
  app.dialogScript({ open: [join(work, 'alpha.pdf'), join(work, 'beta.pdf')] });
  await (await browser.$('[data-testid="tab-strip"]')).waitForDisplayed({ timeout: 30000 });
  await browser.keys(['Control', 'o']);
  await (await chip(browser, 'beta.pdf')).waitForExist({ timeout: 60000 });
  // The close button reaches the page once its listener is registered with the shell.
  await browser.execute(async () => window.__ROVOZIROV__.invoke('plugin:window|is_fullscreen', {}));
}

async function waitForWindowGone(display) {
  const deadline = Date.now() + 60000;
  while ((await windowExists(display, title)) && Date.now() < deadline) {
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return !(await windowExists(display, title));
}

test('with two unsaved documents the close button asks, and Save All writes both and closes', async () => {
  const app = await startApp();
  const { browser } = app;
  try {
    await openBoth(app);
    const before = readFileSync(join(work, 'alpha.pdf'));
    await browser.execute(() => {
      const store = window.rovozirovStore.getState();
      for (const tab of store.tabs) {
        store.setActiveTab(tab.id);
        window.rovozirovStore.getState().addAnnotation({
          id: `mark-${tab.fileName}`,
          page: 1,
          kind: 'rect',
          x: 0.1,
          y: 0.1,
          width: 0.3,
          height: 0.2,
          color: '#2563EB',
        });
      }
    });
    await requestClose(app.display, title);
    const dialog = await browser.$('[data-testid="confirm-dialog"]');
    await dialog.waitForDisplayed({ timeout: 60000 });
    assert.match(await dialogText(browser), /There are 2 document\(s\) with unsaved changes:/);
    assert.deepEqual(
      await browser.execute(() => [...document.querySelectorAll('[data-testid="confirm-details"] li')].map((li) => li.textContent)),
      ['alpha.pdf', 'beta.pdf'],
    );
    await screenshot(browser, join(outDir, 'close-window-question.png'));
    assert.equal(await windowExists(app.display, title), true);

    await (await browser.$('[data-testid="confirm-ok"]')).click();
    assert.equal(await waitForWindowGone(app.display), true);
    assert.notDeepEqual(readFileSync(join(work, 'alpha.pdf')), before);
    assert.equal(checkedPageCount(join(work, 'alpha.pdf')), 2);
    assert.equal(checkedPageCount(join(work, 'beta.pdf')), 1);
  } finally {
    await app.close();
  }
});
