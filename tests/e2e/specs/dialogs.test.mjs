// The real GTK dialogs (no dialog script): each opens as its own window with
// the page's title, keeps the event loop running, and answers the page when
// the user dismisses it.

import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { removeDir, startApp } from '../support/app.mjs';
import { focusWindow, mappedWindows, requestClose, typeInto, windowExists } from '../support/x11.mjs';

let app;
let work;
before(async () => {
  work = mkdtempSync(join(tmpdir(), 'rovozirov-e2e-dialogs-'));
  writeFileSync(join(work, 'chosen.pdf'), '%PDF-1.7\n');
  writeFileSync(join(work, 'existing.pdf'), '%PDF-1.7\n');
  app = await startApp({ realDialogs: true });
});
after(async () => {
  await app?.close();
  removeDir(work);
});

// Starts a shell command from the page without waiting; answer() reads how
// it ended (undefined while the dialog is open).
async function startCommand(name, args) {
  await app.browser.execute((name, args) => {
    window.__dialogAnswer = undefined;
    window.__ROVOZIROV__.invoke(name, args).then(
      (value) => (window.__dialogAnswer = { value }),
      (error) => (window.__dialogAnswer = { error }),
    );
  }, name, args);
}
const answer = () => app.browser.execute(() => window.__dialogAnswer ?? null);
async function waitForAnswer() {
  await app.browser.waitUntil(async () => (await answer()) !== null, { timeout: 30000, timeoutMsg: 'no answer' });
  return answer();
}

// A dialog is there once it is mapped and takes the keyboard; gone once its
// window is.
async function waitForWindow(title, present) {
  if (present) return focusWindow(app.display, title);
  const deadline = Date.now() + 30000;
  while (await windowExists(app.display, title)) {
    if (Date.now() > deadline) throw new Error(`window "${title}" stayed`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

const cases = [
  ['open', { options: { title: 'Pick PDFs', multiple: true, filters: [{ name: 'PDF Documents', extensions: ['pdf'] }] } }, 'Pick PDFs', null],
  ['open', { options: { title: 'Pick a folder', directory: true } }, 'Pick a folder', null],
  ['save', { options: { title: 'Save a copy', defaultPath: '/tmp/report_copy.pdf', filters: [{ name: 'PDF', extensions: ['pdf'] }] } }, 'Save a copy', null],
  ['message', { message: 'Delete page 3?', title: 'Delete page', buttons: 'OkCancel', kind: 'warning' }, 'Delete page', 'Cancel'],
];

test('a file chosen in the open dialog reaches the page (a list, as several were allowed)', async () => {
  const filters = [{ name: 'PDF Documents', extensions: ['pdf'] }];
  // Opened in a folder: from its list of recent files the dialog would clear
  // the typed location while it switches to browsing.
  await startCommand('plugin:dialog|open', { options: { title: 'Open PDFs', multiple: true, defaultPath: work, filters } });
  // Ctrl+L, the path, Return.
  await typeInto(app.display, 'Open PDFs', `\f${join(work, 'chosen.pdf')}\n`);
  // A completion list still open took that Return: one more confirms.
  let confirmed = false;
  await app.browser.waitUntil(
    async () => {
      if ((await answer()) !== null) return true;
      if (!confirmed && (await mappedWindows(app.display)).some((w) => w.popup)) {
        confirmed = true;
        await typeInto(app.display, 'Open PDFs', '\n');
      }
      return false;
    },
    { timeout: 30000, timeoutMsg: 'no answer' },
  );
  assert.deepEqual(await answer(), { value: [join(work, 'chosen.pdf')] });
  await waitForWindow('Open PDFs', false);
});

test('the save dialog proposes the default name in its folder', async () => {
  await startCommand('plugin:dialog|save', { options: { title: 'Save copy', defaultPath: join(work, 'report_copy.pdf') } });
  await typeInto(app.display, 'Save copy', '\n');
  assert.deepEqual(await waitForAnswer(), { value: join(work, 'report_copy.pdf') });
});

test('saving over an existing file asks before answering', async () => {
  await startCommand('plugin:dialog|save', { options: { title: 'Save over', defaultPath: join(work, 'existing.pdf') } });
  const saveDialog = await focusWindow(app.display, 'Save over');
  const before = new Set((await mappedWindows(app.display)).map((w) => w.id));
  await typeInto(app.display, saveDialog, '\n');
  // The question is a window of its own, and the page has no answer yet.
  let question;
  await app.browser.waitUntil(
    async () => {
      question = (await mappedWindows(app.display)).find((w) => !w.popup && !before.has(w.id));
      return question !== undefined;
    },
    { timeout: 30000, timeoutMsg: 'no overwrite question' },
  );
  assert.equal(await answer(), null);
  await typeInto(app.display, question.id, '\n'); // Replace
  assert.deepEqual(await waitForAnswer(), { value: join(work, 'existing.pdf') });
});

test('a bare name is proposed in the folder saved to last, not the working folder', async () => {
  // The tests above saved into the work folder.
  await startCommand('plugin:dialog|save', { options: { title: 'Save bare', defaultPath: 'bare.pdf' } });
  await typeInto(app.display, 'Save bare', '\n');
  assert.deepEqual(await waitForAnswer(), { value: join(work, 'bare.pdf') });
});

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

test('the print dialog prints nothing and answers false when dismissed', async () => {
  await startCommand('plugin:webview|print', {});
  await waitForWindow('Print', true);
  assert.equal(await answer(), null);
  await requestClose(app.display, 'Print');
  await waitForWindow('Print', false);
  assert.deepEqual(await waitForAnswer(), { value: false });
});
