// The window as the desktop sees it: its size limits, and the close button,
// which the page hears (it holds the close back while work is unsaved).

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startApp } from '../support/app.mjs';
import { requestClose, windowExists, windowFacts } from '../support/x11.mjs';

const title = 'RovoziRov \u2014 Desktop PDF Suite';
let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.close();
});

test('the window opens at 1360 x 860 and cannot shrink below 960 x 640', async () => {
  assert.deepEqual(await windowFacts(app.display, title), {
    width: 1360,
    height: 860,
    minWidth: 960,
    minHeight: 640,
  });
});

test('the close button only tells the page; with unsaved work the page keeps the window and asks', async () => {
  const { browser } = app;
  await browser.execute(() => {
    window.__closeRequests = [];
    window.__stopListening = window.__ROVOZIROV__.listen('close-requested', (payload) =>
      window.__closeRequests.push(payload),
    );
    const store = window.rovozirovStore.getState();
    store.openTab('/tmp/unsaved.pdf', 'unsaved.pdf', new Uint8Array([37]), null);
    window.rovozirovStore
      .getState()
      .addAnnotation({ id: 'm', page: 1, kind: 'rect', x: 0, y: 0, width: 0.5, height: 0.5, color: '#000000' });
  });
  // The listen message reaches the shell before the next command's answer.
  await browser.execute(async () => window.__ROVOZIROV__.invoke('plugin:window|is_fullscreen', {}));
  await requestClose(app.display, title);
  await browser.waitUntil(async () => (await browser.execute(() => window.__closeRequests.length)) === 1, {
    timeout: 30000,
    timeoutMsg: 'the page was not told of the close request',
  });
  assert.deepEqual(await browser.execute(() => window.__closeRequests), [null]);
  await (await browser.$('[data-testid="confirm-dialog"]')).waitForDisplayed({ timeout: 30000 });
  assert.equal(await windowExists(app.display, title), true);
});

test('with nothing unsaved the close button closes the window and ends the program', async () => {
  const { browser } = app;
  await (await browser.$('[data-testid="confirm-cancel"]')).click();
  await browser.execute(() => {
    window.__stopListening();
    window.rovozirovStore.getState().undo();
  });
  await browser.execute(async () => window.__ROVOZIROV__.invoke('plugin:window|is_fullscreen', {}));
  await requestClose(app.display, title);
  const deadline = Date.now() + 30000;
  while ((await windowExists(app.display, title)) && Date.now() < deadline) {
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  assert.equal(await windowExists(app.display, title), false);
  // The process is gone with it: the driver has nothing left to talk to.
  await assert.rejects(browser.execute(() => 1));
});
