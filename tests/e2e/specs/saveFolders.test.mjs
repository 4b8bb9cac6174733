// Where the save dialogs open. The page proposes a bare name in the folder
// of the active document; the window puts a bare name into the folder last
// saved to, else the user's documents folder, never the program's working
// folder. The dialog script records the path the chooser would open with.

import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { invoke, removeDir, startApp } from '../support/app.mjs';
import { click, openDocument, openModal } from '../support/page.mjs';
import { recordedRequests, waitInPage } from '../support/documents.mjs';
import { textPdf } from '../support/pdf.mjs';

let app;
let browser;
let work;
let record;
let documents;
const folder = () => join(work, 'some', 'folder');

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'rovozirov-e2e-save-folders-'));
  mkdirSync(folder(), { recursive: true });
  writeFileSync(join(folder(), 'doc.pdf'), textPdf(['A page to save elsewhere']));
  // A home of our own whose documents folder is named by user-dirs.dirs.
  const home = join(work, 'home');
  documents = join(home, 'Papers');
  mkdirSync(documents, { recursive: true });
  mkdirSync(join(home, '.config'), { recursive: true });
  writeFileSync(join(home, '.config', 'user-dirs.dirs'), 'XDG_DOCUMENTS_DIR="$HOME/Papers"\n');
  record = join(work, 'requests.jsonl');
  app = await startApp({ env: { HOME: home, XDG_CONFIG_HOME: join(home, '.config') } });
  browser = app.browser;
  await (await browser.$('[data-testid="tab-strip"]')).waitForDisplayed({ timeout: 30000 });
});

after(async () => {
  await app?.close();
  removeDir(work);
});

const saves = () => recordedRequests(record).filter((entry) => entry.kind === 'save');

/** Runs `start` with every save dialog cancelled; answers the request it recorded. */
async function nextSave(start) {
  const count = saves().length;
  app.dialogScript({ save: null, record });
  await start();
  await browser.waitUntil(async () => saves().length > count, { timeout: 30000, timeoutMsg: 'no save dialog' });
  await waitInPage(browser, 'the command to end', () => window.rovozirovStore.getState().busyMessage === null);
  return saves().at(-1);
}

const saveDialog = (defaultPath, answer = null) => {
  app.dialogScript({ save: answer, record });
  return invoke(browser, 'plugin:dialog|save', { options: { defaultPath, filters: [{ name: 'PDF', extensions: ['pdf'] }] } });
};

test('before any save a bare name is proposed in the documents folder, not the working folder', async () => {
  await saveDialog('combined.pdf');
  assert.equal(saves().at(-1).proposedPath, join(documents, 'combined.pdf'));
});

test('Save As, the exports and the tools propose their name in the document folder', async () => {
  await openDocument(browser, join(folder(), 'doc.pdf'));
  const cases = [
    ['Save As', 'doc_copy.pdf', () => browser.keys(['Control', 'Shift', 's'])],
    ['plain text', 'doc.txt', () => browser.execute(() => void window.rovozirovExports.exportText())],
    [
      'watermark',
      'doc_watermarked.pdf',
      async () => {
        await openModal(browser, 'watermark');
        await click(browser, 'watermark-start');
      },
    ],
  ];
  for (const [what, name, start] of cases) {
    const request = await nextSave(start);
    assert.equal(request.request.options.defaultPath, join(folder(), name), what);
    assert.equal(request.proposedPath, join(folder(), name), what);
  }
  await openModal(browser, null);
});

test('after a save a bare name goes to the folder saved to; so does a path whose folder is gone', async () => {
  const elsewhere = join(work, 'elsewhere');
  mkdirSync(elsewhere);
  assert.deepEqual(await saveDialog(join(documents, 'first.pdf'), join(elsewhere, 'first.pdf')), {
    ok: true,
    value: join(elsewhere, 'first.pdf'),
  });
  await saveDialog('second.pdf');
  assert.equal(saves().at(-1).proposedPath, join(elsewhere, 'second.pdf'));
  await saveDialog(join(work, 'gone', 'third.pdf'));
  assert.equal(saves().at(-1).proposedPath, join(elsewhere, 'third.pdf'));
});
