// The real GTK dialogs (no dialog script): each opens as its own window with
// the page's title, keeps the event loop running, and answers the page when
// the user dismisses it.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startApp } from '../support/app.mjs';
import { requestClose, windowExists } from '../support/x11.mjs';

let app;
before(async () => {
  app = await startApp({ realDialogs: true });
});
after(async () => {
  await app?.close();
});

async function waitForWindow(title, present) {
  const deadline = Date.now() + 30000;
  while ((await windowExists(app.display, title)) !== present) {
    if (Date.now() > deadline) throw new Error(`window "${title}" ${present ? 'did not appear' : 'stayed'}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

const cases = [
  ['open', { options: { title: 'Pick PDFs', multiple: true, filters: [{ name: 'PDF Documents', extensions: ['pdf'] }] } }, 'Pick PDFs', null],
  ['open', { options: { title: 'Pick a folder', directory: true } }, 'Pick a folder', null],
  ['save', { options: { title: 'Save a copy', defaultPath: '/tmp/report_copy.pdf', filters: [{ name: 'PDF', extensions: ['pdf'] }] } }, 'Save a copy', null],
  ['message', { message: 'Delete page 3?', title: 'Delete page', buttons: 'OkCancel', kind: 'warning' }, 'Delete page', 'Cancel'],
];

for (const [kind, args, title, dismissed] of cases) {
  test(`${kind} dialog "${title}" answers ${JSON.stringify(dismissed)} when dismissed`, async () => {
    const { browser } = app;
    await browser.execute((name, args) => {
      window.__dialogAnswer = undefined;
      window.__ROVOZIROV__.invoke(name, args).then(
        (value) => (window.__dialogAnswer = { value }),
        (error) => (window.__dialogAnswer = { error }),
      );
    }, `plugin:dialog|${kind}`, args);
    await waitForWindow(title, true);
    // The page keeps running while the dialog is open.
    assert.equal(await browser.execute(() => window.__dialogAnswer === undefined && 1 + 1), 2);
    await requestClose(app.display, title);
    await waitForWindow(title, false);
    await browser.waitUntil(async () => (await browser.execute(() => window.__dialogAnswer)) !== null, { timeout: 30000 });
    assert.deepEqual(await browser.execute(() => window.__dialogAnswer), { value: dismissed });
  });
}
