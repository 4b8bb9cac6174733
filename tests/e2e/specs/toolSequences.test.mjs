// The file tools run the way a user strings them together: on a document
// with turned pages and unsaved marks, one tool after another on the file the
// last one wrote, with text in other scripts, dialogs cancelled, outputs that
// already exist or are the input itself. Every file written is read back with
// qpdf, pdfinfo and pdftotext.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { removeDir, startApp } from '../support/app.mjs';
import { checkedPageCount, recordedRequests, recordToasts, rotationsOf, toastCount, toastsSince, waitForToast, waitInPage } from '../support/documents.mjs';
import { pdfText } from '../support/fixtures.mjs';
import { click, openDocument, openModal, screenshot, setField } from '../support/page.mjs';
import { pagesPdf, textLine } from '../support/pdf.mjs';

let app;
let browser;
let work;
let temp;
let record;
const file = (name) => join(work, name);

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'rovozirov-e2e-tool-sequences-'));
  temp = file('tmp');
  mkdirSync(temp);
  const page = (text, rotate) => ({ content: textLine(text, 72, 700, 24), usesFont: true, rotate });
  writeFileSync(file('turned.pdf'), pagesPdf([page('Upright page', 0), page('Turned ninety', 90), page('Turned half', 180), page('Turned back', 270)]));
  record = file('requests.jsonl');
  app = await startApp({ env: { TMPDIR: temp } });
  browser = app.browser;
  await browser.setTimeout({ script: 120000 });
  await recordToasts(browser);
});

after(async () => {
  await app?.close();
  removeDir(work);
});

/** Answers the next file dialogs (null cancels); every request is recorded. */
function answer({ open = null, save = null } = {}) {
  app.dialogScript({ open, save, record });
}

const activeTab = () =>
  browser.execute(() => {
    const tab = window.rovozirovStore.getState().getActiveTab();
    return tab && { fileName: tab.fileName, filePath: tab.filePath, isDirty: tab.isDirty, marks: tab.annotations.length, pages: tab.numPages };
  });
const activeModal = () => browser.execute(() => window.rovozirovStore.getState().activeModal);
const words = (text) => text.replace(/\s+/g, ' ').trim();
const workingCopies = () => readdirSync(temp).filter((name) => name.endsWith('.pdf'));

async function openCopy(source, name) {
  copyFileSync(file(source), file(name));
  await openDocument(browser, file(name));
  return file(name);
}

function addMark(page) {
  return browser.execute(
    (page) =>
      window.rovozirovStore.getState().addAnnotation({
        id: `mark-${page}-${Date.now()}`,
        page,
        kind: 'rect',
        x: 0.1,
        y: 0.5,
        width: 0.3,
        height: 0.1,
        color: '#FF0000',
      }),
    page,
  );
}

/** Runs a dialog's primary button with the save dialog answered by `output`; answers the toast. */
async function runTool(startId, output, toastStart) {
  const since = await toastCount(browser);
  answer({ save: output });
  await click(browser, startId);
  return waitForToast(browser, toastStart, since);
}

async function waitForActivePath(path) {
  await waitInPage(browser, `the tab of ${path}`, (p) => window.rovozirovStore.getState().getActiveTab()?.filePath === p, path);
}

test('watermark then header and footer in other scripts, on turned pages with an unsaved mark: every page reads as typed', async () => {
  const source = await openCopy('turned.pdf', 'отчёт «draft».pdf');
  const original = readFileSync(source);
  await addMark(2);

  await openModal(browser, 'watermark');
  await setField(browser, 'watermark-text', 'Секретно Ωμέγα 机密');
  // pdftotext reads a slanted line letter by letter: level, the words stay whole.
  await setField(browser, 'watermark-angle', '0');
  const stamped = file('отчёт «draft»_watermarked.pdf');
  assert.equal(await runTool('watermark-start', stamped, 'Watermark'), 'Watermark applied to 4 page(s)!');
  assert.equal(recordedRequests(record).at(-1).request.options.defaultPath, stamped);
  await waitForActivePath(stamped);

  await openModal(browser, 'headerFooter');
  await setField(browser, 'hf-headerLeft', 'Λογοδοσία');
  await setField(browser, 'hf-headerCenter', '季度报告');
  await setField(browser, 'hf-footerCenter', 'Стр. {page} из {total}');
  const headed = file('отчёт «draft»_watermarked_hf.pdf');
  assert.equal(await runTool('hf-start', headed, 'Header'), 'Header & Footer applied!');
  await waitForActivePath(headed);
  await screenshot(browser, 'tool-sequences-scripts');

  assert.equal(checkedPageCount(headed), 4);
  assert.deepEqual(rotationsOf(headed), [0, 90, 180, 270]);
  for (const page of [1, 2, 3, 4]) {
    const text = words(pdfText(headed, page));
    for (const piece of ['Секретно', 'Ωμέγα', '机密', 'Λογοδοσία', '季度报告', `Стр. ${page} из 4`]) {
      assert.ok(text.includes(piece), `page ${page} lacks ${piece}: ${text}`);
    }
    assert.ok(!text.includes('?'), `page ${page}: ${text}`);
  }
  // The mark was drawn into the first output; the document's own file is untouched.
  assert.equal((await activeTab()).marks, 0);
  assert.deepEqual(readFileSync(source), original);
  assert.deepEqual(workingCopies(), []);
});
