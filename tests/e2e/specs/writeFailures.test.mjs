// What the window does when a write fails half-way, and the update notice's
// odd manifests, in the real window. A file-size limit put on the running
// window with prlimit stands in for a full disk: its writes then fail with
// EFBIG as they fail with ENOSPC there. (The limit stays well above what the
// web engine itself keeps in memory files.)

import assert from 'node:assert/strict';
import { copyFileSync, readdirSync, readFileSync, writeFileSync, mkdtempSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { removeDir, setFileSizeLimit, startApp, windowPidOf } from '../support/app.mjs';
import { recordToasts, toastCount, waitForToast, waitInPage } from '../support/documents.mjs';
import { byTestId, click, openDocument, openModal, screenshot } from '../support/page.mjs';
import { scannedPdf, textPdf } from '../support/pdf.mjs';

let app;
let browser;
let work;
let server;
const file = (name) => join(work, name);
const longWord = 'https://downloads.example.invalid/' + 'x'.repeat(300);

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'rovozirov-e2e-write-failures-'));
  // 30 MiB of pictures that do not compress: two of them merge past the limit.
  writeFileSync(file('big-1.pdf'), scannedPdf(30));
  copyFileSync(file('big-1.pdf'), file('big-2.pdf'));
  writeFileSync(file('notes.pdf'), textPdf(['Notes']));
  // The release manifest of the update check: a newer version whose installer
  // size is 2^64 - 1 and whose notes hold one very long word.
  server = createServer((request, response) => {
    response.setHeader('Content-Type', 'application/json');
    response.end(
      '{"version":"99.0.0","releaseDate":"2030-01-02","notes":"Fixes\\n' +
        longWord +
        '","exeUrl":"https://example.invalid/setup.exe","zipUrl":"https://example.invalid/full.zip","exeSize":18446744073709551615,"zipSize":15728640}',
    );
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const manifest = `http://127.0.0.1:${server.address().port}/manifest.json`;
  app = await startApp({ env: { TMPDIR: work, DADUDOVAZ_IVODID_ORU: manifest } });
  browser = app.browser;
  await browser.setTimeout({ script: 120000 });
  await recordToasts(browser);
});

after(async () => {
  await app?.close();
  server?.close();
  removeDir(work);
});

test('update notice: a size past any download is left out, and a long word in the notes stays inside the panel', async () => {
  // The silent start-up check runs once, 2.5 s after the page starts, when
  // the page believes it is online; its notice is the one under test then.
  // Otherwise (no network besides loopback) the check is asked for from the
  // Help tab while the page is told it is online. A timer set now with a
  // longer delay fires after the start-up one, so its decision is made.
  await browser.executeAsync((delay, done) => setTimeout(done, delay), 2500 + 100);
  if (!(await browser.execute(() => navigator.onLine))) {
    await browser.execute(() => {
      Object.defineProperty(Navigator.prototype, 'onLine', { get: () => true, configurable: true });
    });
    await click(browser, 'ribbon-tab-help');
    await browser.execute(() => document.querySelector('[data-testid$="updates"]').click());
  }
  const dialog = await byTestId(browser, 'update-dialog');
  await dialog.waitForDisplayed({ timeout: 30000 });
  const facts = await browser.execute(() => {
    const panel = document.querySelector('[data-testid="update-dialog"] .rz-dialog-panel').getBoundingClientRect();
    const notes = document.querySelector('.rz-update-notes-text');
    const box = notes.getBoundingClientRect();
    return {
      buttons: [...document.querySelectorAll('.rz-update-download')].map((b) => b.textContent),
      inside: box.left >= panel.left && box.right <= panel.right,
      overflow: notes.scrollWidth - notes.clientWidth,
      lines: Math.round(box.height / (1.2 * parseFloat(getComputedStyle(notes).fontSize))),
    };
  });
  assert.deepEqual(facts.buttons, ['Download Installer (.exe)', 'Download Paket Lengkap .zip (.exe + .msi + .cer) (15.0 MB)']);
  assert.ok(facts.inside, 'the notes leave the panel');
  assert.equal(facts.overflow, 0);
  assert.ok(facts.lines > 3, `the long word is not wrapped (${facts.lines} lines)`);
  await screenshot(browser, 'write-failures-update-notice');
  await browser.$('button=Nanti').click();
  await waitInPage(browser, 'the notice to close', () => !document.querySelector('[data-testid="update-dialog"]'));
});

test('a full disk during Combine is a failure toast: the window, its tabs and their unsaved marks stay, the target is unchanged', async () => {
  copyFileSync(file('notes.pdf'), file('notes-copy.pdf'));
  await openDocument(browser, file('notes-copy.pdf'));
  await browser.execute(() =>
    window.rovozirovStore
      .getState()
      .addAnnotation({ id: 'unsaved', page: 1, kind: 'highlight', x: 0.1, y: 0.1, width: 0.3, height: 0.1, color: '#ffff00', opacity: 0.4 }),
  );
  await openDocument(browser, file('notes.pdf'));
  const tabs = () =>
    browser.execute(() =>
      window.rovozirovStore.getState().tabs.map((t) => ({ name: t.fileName, dirty: t.isDirty, marks: t.annotations.length })),
    );
  const tabsBefore = await tabs();
  assert.equal(tabsBefore.length, 2);
  const target = file('combined.pdf');
  writeFileSync(target, 'the file as it was');

  const pid = windowPidOf(app);
  setFileSizeLimit(pid, 48 * 1024 * 1024);
  try {
    await openModal(browser, 'merge');
    app.dialogScript({ open: [file('big-1.pdf'), file('big-2.pdf')] });
    await click(browser, 'merge-add-files');
    await waitInPage(browser, 'two rows', () => document.querySelectorAll('[data-testid="merge-row"]').length === 2);
    const since = await toastCount(browser);
    app.dialogScript({ save: target });
    await click(browser, 'merge-start');
    assert.equal(
      await waitForToast(browser, 'Combine / Convert failed', since),
      'Combine / Convert failed: I/O error: File too large (os error 27)',
    );
    await (await byTestId(browser, 'toast')).waitForDisplayed({ timeout: 5000 });
    await screenshot(browser, 'write-failures-combine');
  } finally {
    setFileSizeLimit(pid, 'unlimited');
  }
  assert.deepEqual(await tabs(), tabsBefore);
  assert.ok(tabsBefore.some((t) => t.dirty && t.marks === 1));
  assert.equal(readFileSync(target, 'utf8'), 'the file as it was');
  assert.deepEqual(readdirSync(work).filter((name) => name.endsWith('.quorva.tmp')), []);
});
