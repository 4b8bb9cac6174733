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
import { activeModal as activeModalOf, activeTabFacts, addRectMark, checkedPageCount, recordedRequests, recordToasts, rotatePageRight, rotationsOf, toastCount, toastsSince, waitForToast, waitInPage, waitIdle as waitIdleIn } from '../support/documents.mjs';
import { pdfText } from '../support/fixtures.mjs';
import { click, openDocument, openModal, screenshot, setField } from '../support/page.mjs';
import { pagesPdf, pdfFile, textLine } from '../support/pdf.mjs';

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

const activeTab = () => activeTabFacts(browser);
const activeModal = () => activeModalOf(browser);
const words = (text) => text.replace(/\s+/g, ' ').trim();
const workingCopies = () => readdirSync(temp).filter((name) => name.endsWith('.pdf'));

async function openCopy(source, name) {
  copyFileSync(file(source), file(name));
  await openDocument(browser, file(name));
  return file(name);
}

const addMark = (page = 1) => addRectMark(browser, page);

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
  await setField(browser, 'hf-footerRight', 'صفحة {page}');
  await screenshot(browser, 'tool-sequences-header-footer-dialog');
  const headed = file('отчёт «draft»_watermarked_hf.pdf');
  assert.equal(await runTool('hf-start', headed, 'Header'), 'Header & Footer applied!');
  await waitForActivePath(headed);
  await screenshot(browser, 'tool-sequences-scripts');

  assert.equal(checkedPageCount(headed), 4);
  assert.deepEqual(rotationsOf(headed), [0, 90, 180, 270]);
  for (const page of [1, 2, 3, 4]) {
    // Read in reading order (the layout mode lays right-to-left words out as seen).
    const read = execFileSync('pdftotext', ['-f', String(page), '-l', String(page), headed, '-']).toString('utf8');
    const text = words(read.replace(/[\u202A-\u202C]/g, ''));
    // The Arabic word reads back whole, in its joined forms (its number sits
    // on a line poppler reads left to right, so where it goes is poppler's).
    const arabic = '\uFEBB\uFED4\uFEA4\uFE94';
    for (const piece of ['Секретно', 'Ωμέγα', '机密', 'Λογοδοσία', '季度报告', `Стр. ${page} из 4`, arabic]) {
      assert.ok(text.includes(piece), `page ${page} lacks ${piece}: ${text}`);
    }
    assert.ok(!text.includes('?'), `page ${page}: ${text}`);
  }
  // The mark was drawn into the first output; the document's own file is untouched.
  assert.equal((await activeTab()).marks, 0);
  assert.deepEqual(readFileSync(source), original);
  assert.deepEqual(workingCopies(), []);
});

const waitIdle = () => waitIdleIn(browser);
const fieldValue = (id) => browser.execute((id) => document.querySelector(`[data-testid="${id}"]`).value, id);

const rotateRight = (page) => rotatePageRight(browser, page);

const info = (path, ...options) => execFileSync('pdfinfo', [...options, path]).toString('utf8');

test('properties in other scripts saved over the document itself with a turn unsaved, then opened again', async () => {
  const source = await openCopy('turned.pdf', 'Ποιότητα 2026.pdf');
  await rotateRight(1);
  assert.equal((await activeTab()).isDirty, true);
  await openModal(browser, 'metadata');
  const values = { title: 'Отчёт — 第一季度 😀', author: 'Zoë O\'Brien "Q"', subject: 'Ωμέγα (draft)', keywords: 'α, β; 中文' };
  for (const [key, value] of Object.entries(values)) await setField(browser, `metadata-${key}`, value);
  assert.equal(await runTool('metadata-start', source, 'Document'), 'Document metadata saved!');
  assert.equal(recordedRequests(record).at(-1).request.options.defaultPath, source);
  await waitForActivePath(source);
  const tab = await activeTab();
  assert.equal(tab.isDirty, false);

  assert.equal(checkedPageCount(source), 4);
  assert.deepEqual(rotationsOf(source), [90, 90, 180, 270]);
  const read = info(source);
  assert.match(read, /^Title:\s+Отчёт — 第一季度 😀$/m);
  assert.match(read, /^Author:\s+Zoë O'Brien "Q"$/m);
  assert.match(read, /^Subject:\s+Ωμέγα \(draft\)$/m);
  assert.match(read, /^Keywords:\s+α, β; 中文$/m);

  // Opened again, the dialog shows what the file now says.
  await openModal(browser, 'metadata');
  await waitInPage(browser, 'the saved title', () => document.querySelector('[data-testid="metadata-title"]').value !== '');
  for (const [key, value] of Object.entries(values)) assert.equal(await fieldValue(`metadata-${key}`), value);
  await click(browser, 'metadata-cancel');
  assert.deepEqual(workingCopies(), []);
});

test('encrypt twice to the same file with passwords in other scripts; the second replaces the first', async () => {
  await openCopy('turned.pdf', 'vault.pdf');
  const output = file('vault_protected.pdf');
  await openModal(browser, 'encrypt');
  await setField(browser, 'encrypt-user', 'пароль Ω');
  assert.equal(await runTool('encrypt-start', output, 'Password'), 'Password-protected PDF saved successfully!');
  assert.equal(execFileSync('qpdf', ['--password=пароль Ω', '--check', output]).toString().includes('No syntax or stream encoding errors'), true);
  assert.match(info(output, '-upw', 'пароль Ω'), /^Pages:\s+4$/m);

  // Opened again: the passwords are gone, and none at all is refused without a save dialog.
  await openModal(browser, 'encrypt');
  assert.equal(await fieldValue('encrypt-user'), '');
  assert.equal(await fieldValue('encrypt-owner'), '');
  const saves = recordedRequests(record).filter((r) => r.kind === 'save').length;
  let since = await toastCount(browser);
  await click(browser, 'encrypt-start');
  assert.equal(await waitForToast(browser, 'Enter', since), 'Enter at least a User Password or Owner Password.');
  assert.equal(recordedRequests(record).filter((r) => r.kind === 'save').length, saves);

  // Only an owner password, over the existing file: it opens without one and keeps its limits.
  await setField(browser, 'encrypt-owner', '所有者');
  assert.equal(await runTool('encrypt-start', output, 'Password'), 'Password-protected PDF saved successfully!');
  const shown = execFileSync('qpdf', ['--show-encryption', output]).toString();
  assert.match(shown, /^User password = $/m);
  assert.match(shown, /^extract for any purpose: not allowed$/m);
  assert.match(execFileSync('qpdf', ['--show-encryption', '--password=所有者', output]).toString(), /^Supplied password is owner password$/m);
  assert.equal(words(pdfText(output, 2)), 'Turned ninety');
  assert.equal((await activeTab()).filePath, file('vault.pdf'));
  assert.equal(await activeModal(), null);
});

test('unlock a copy protected with a password in another script, after a wrong try', async () => {
  execFileSync('qpdf', ['--encrypt', 'ключ', 'ключ', '256', '--', file('turned.pdf'), file('ключ.pdf')]);
  await openDocument(browser, file('ключ.pdf'));
  await openModal(browser, 'decrypt');
  await setField(browser, 'unlock-password', 'ключи');
  const output = file('ключ_unlocked.pdf');
  assert.match(await runTool('unlock-start', output, 'Unlock'), /^Unlock failed: .+/);
  assert.equal(await activeModal(), 'decrypt');
  await setField(browser, 'unlock-password', 'ключ');
  assert.equal(await runTool('unlock-start', output, 'Unlocked'), 'Unlocked PDF saved!');
  await waitForActivePath(output);
  assert.match(info(output), /^Encrypted:\s+no$/m);
  assert.deepEqual(rotationsOf(output), [0, 90, 180, 270]);
  assert.equal(words(pdfText(output, 4)), 'Turned back');
});

test('a cancelled save dialog writes nothing and keeps the dialog and its fields; Cancel keeps them for next time', async () => {
  await openCopy('turned.pdf', 'keep.pdf');
  await openModal(browser, 'watermark');
  await setField(browser, 'watermark-text', 'Черновик');
  await setField(browser, 'watermark-range', '2');
  const before = readdirSync(work).length;
  const asked = recordedRequests(record).length;
  const since = await toastCount(browser);
  answer({ save: null });
  await click(browser, 'watermark-start');
  await browser.waitUntil(() => recordedRequests(record).length > asked, { timeout: 60000, timeoutMsg: 'the save dialog was not asked' });
  await waitIdle();
  assert.equal(await activeModal(), 'watermark');
  assert.deepEqual(await toastsSince(browser, since), []);
  assert.equal(readdirSync(work).length, before);
  await click(browser, 'watermark-cancel');
  assert.equal(await activeModal(), null);
  await openModal(browser, 'watermark');
  assert.equal(await fieldValue('watermark-text'), 'Черновик');
  assert.equal(await fieldValue('watermark-range'), '2');
  await click(browser, 'watermark-cancel');
  assert.equal((await activeTab()).isDirty, false);
});

// Two pages: a link on the first leads to the second, a filled text field, and a bookmark of its own.
function formWithBookmarkPdf() {
  const first = textLine('Form page', 72, 700, 24);
  const second = textLine('Second page', 72, 700, 24);
  return pdfFile([
    null,
    ['<< /Type /Catalog /Pages 2 0 R /Outlines 8 0 R /AcroForm << /Fields [7 0 R] /DA (/Helv 0 Tf 0 g) >> >>'],
    ['<< /Type /Pages /Kids [4 0 R 10 0 R] /Count 2 >>'],
    ['<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>'],
    ['<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> /Contents 5 0 R /Annots [6 0 R 7 0 R] >>'],
    [`<< /Length ${first.length} >>\nstream\n${first}\nendstream`],
    ['<< /Type /Annot /Subtype /Link /Rect [72 600 300 630] /Border [0 0 1] /Dest [10 0 R /Fit] >>'],
    ['<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (Alice) /Rect [72 500 300 530] /DA (/Helv 12 Tf 0 g) /P 4 0 R >>'],
    ['<< /Type /Outlines /First 9 0 R /Last 9 0 R /Count 1 >>'],
    ['<< /Title <FEFF04120442043E0440043E0439> /Parent 8 0 R /Dest [10 0 R /Fit] >>'],
    ['<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> /Contents 11 0 R >>'],
    [`<< /Length ${second.length} >>\nstream\n${second}\nendstream`],
  ]);
}

const qpdfJson = (path, key) => JSON.parse(execFileSync('qpdf', ['--json=2', `--json-key=${key}`, path]).toString())[key];

test('combine into the first input, open in a tab: its bookmark, link and form field are kept and the tab shows the result', async () => {
  writeFileSync(file('form.pdf'), formWithBookmarkPdf());
  const target = await openCopy('form.pdf', 'book.pdf');
  await openModal(browser, 'merge');
  answer({ open: [target, file('turned.pdf')] });
  await click(browser, 'merge-add-files');
  await waitInPage(browser, 'two rows', () => document.querySelectorAll('[data-testid="merge-row"]').length === 2);
  assert.equal(await runTool('merge-start', target, 'Created'), 'Created PDF (6 page(s)) from 2 file(s)!');
  await waitInPage(browser, 'the tab to show six pages', () => window.rovozirovStore.getState().getActiveTab()?.numPages === 6);
  const tab = await activeTab();
  assert.equal(tab.filePath, target);
  assert.equal(tab.isDirty, false);

  assert.equal(checkedPageCount(target), 6);
  assert.deepEqual(rotationsOf(target), [0, 0, 0, 90, 180, 270]);
  const shown = (items) => items.map((item) => [item.title, item.destpageposfrom1, shown(item.kids)]);
  assert.deepEqual(shown(qpdfJson(target, 'outlines')), [
    ['book', 1, [['Второй', 2, []]]],
    ['turned', 3, []],
  ]);
  assert.deepEqual(
    qpdfJson(target, 'acroform').fields.map((field) => [field.fullname, field.value, field.pageposfrom1]),
    [['name', 'u:Alice', 1]],
  );
  // The link on the first page still leads to the second.
  const pages = qpdfJson(target, 'pages');
  const object = (ref) => execFileSync('qpdf', [`--show-object=${ref.replace(/ (\d+) R$/, ',$1')}`, target]).toString();
  const annots = /\/Annots \[([^\]]*)\]/.exec(object(pages[0].object))[1].match(/\d+ \d+ R/g);
  const links = annots.map(object).filter((text) => text.includes('/Link'));
  assert.equal(links.length, 1);
  assert.ok(links[0].includes(`/Dest [ ${pages[1].object} /Fit ]`), links[0]);
});
