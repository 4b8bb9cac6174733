// The window as the desktop sees it: its size limits, and the close button
// with and without the page holding the close back.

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

test('while the page listens for close-requested, the close button only tells the page', async () => {
  const { browser } = app;
  await browser.execute(() => {
    window.__closeRequests = [];
    window.__stopListening = window.__ROVOZIROV__.listen('close-requested', (payload) =>
      window.__closeRequests.push(payload),
    );
  });
  // The listen message reaches the shell before the next command's answer.
  await browser.execute(async () => window.__ROVOZIROV__.invoke('plugin:window|is_fullscreen', {}));
  await requestClose(app.display, title);
  await browser.waitUntil(async () => (await browser.execute(() => window.__closeRequests.length)) === 1, {
    timeout: 30000,
    timeoutMsg: 'the page was not told of the close request',
  });
  assert.deepEqual(await browser.execute(() => window.__closeRequests), [null]);
  assert.equal(await windowExists(app.display, title), true);
});

test('without a listener the close button closes the window and ends the program', async () => {
  const { browser } = app;
  await browser.execute(async () => {
    window.__stopListening();
    await window.__ROVOZIROV__.invoke('plugin:window|is_fullscreen', {});
  });
  await requestClose(app.display, title);
  const deadline = Date.now() + 30000;
  while ((await windowExists(app.display, title)) && Date.now() < deadline) {
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  assert.equal(await windowExists(app.display, title), false);
  // The process is gone with it: the driver has nothing left to talk to.
  await assert.rejects(browser.execute(() => 1));
});
