// Conversions as a user runs them in the window, on a document whose pages
// differ in size, after edits that are not saved: the Word file is read back
// page by page (its page sizes, its text) and rendered by LibreOffice.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { removeDir, startApp } from '../support/app.mjs';
import { recordToasts, rotatePageRight, waitIdle as waitIdleIn, waitInPage } from '../support/documents.mjs';
import { textPdf } from '../support/fixtures.mjs';
import { docxWords, zipPart } from '../support/office.mjs';
import { click, convertResult, openDocument, openModal, screenshot, setField } from '../support/page.mjs';

// Letter upright, Letter on its side, A5: each with a few lines of its own.
const SIZES = [
  [612, 792],
  [792, 612],
  [420, 595],
];
const pageLines = (name) =>
  Array.from({ length: 5 }, (_, i) => ({ text: `${name} sheet line ${i + 1} carries words that belong to this page.`, x: 40, y: 60 + i * 16, size: 10 }));
const PAGE_NAMES = ['Upright', 'Sideways', 'Small'];

let app;
let work;
before(async () => {
  work = mkdtempSync(join(tmpdir(), 'rovozirov-e2e-conversion-sequences-'));
  writeFileSync(join(work, 'mixed sizes «draft».pdf'), textPdf(PAGE_NAMES.map(pageLines), { sizes: SIZES }));
  app = await startApp();
  await recordToasts(app.browser);
  await openDocument(app.browser, join(work, 'mixed sizes «draft».pdf'));
});
after(async () => {
  await app?.close();
  removeDir(work);
});

const waitIdle = () => waitIdleIn(app.browser);

const rotateRight = (page) => rotatePageRight(app.browser, page);

/** Converts the active tab to Word (by default editable, every page); answers the result line. */
async function toWord(file, { option = 'editable', range = '' } = {}) {
  const { browser } = app;
  await openModal(browser, 'convertWord');
  await click(browser, `convert-option-${option}`);
  await setField(browser, 'convert-range', range);
  const path = join(work, file);
  rmSync(path, { force: true });
  app.dialogScript({ save: path });
  await click(browser, 'convert-start');
  return convertResult(browser, path, file);
}

/** Each section's page size in points, [width, height], in document order. */
function docxPageSizes(path) {
  const xml = zipPart(path, 'word/document.xml');
  return [...xml.matchAll(/<w:pgSz\b[^>]*?w:w="(\d+)"[^>]*?w:h="(\d+)"/g)].map((m) => [Number(m[1]) / 20, Number(m[2]) / 20]);
}

/** The pages of the Word file as LibreOffice lays them out: [width, height] in points and the page's text. */
function renderedPages(docx, name) {
  const outDir = join(work, `rendered-${name}`);
  // A private profile, so that no other LibreOffice running on the machine takes the job.
  execFileSync('soffice', [`-env:UserInstallation=file://${join(outDir, 'profile')}`, '--headless', '--convert-to', 'pdf', '--outdir', outDir, docx], {
    stdio: 'ignore',
    timeout: 240000,
  });
  const pdf = join(outDir, docx.split('/').pop().replace(/\.docx$/, '.pdf'));
  const info = execFileSync('pdfinfo', ['-f', '1', '-l', '100', pdf]).toString('utf8');
  const sizes = [...info.matchAll(/Page +\d+ size: +([\d.]+) x ([\d.]+)/g)].map((m) => [Number(m[1]), Number(m[2])]);
  return sizes.map((size, i) => ({
    size,
    text: execFileSync('pdftotext', ['-f', String(i + 1), '-l', String(i + 1), pdf, '-']).toString('utf8'),
  }));
}

const near = (a, b) => a.every((v, i) => Math.abs(v - b[i]) <= 1.5);

test('PDF to Word through the office suite: pages of three sizes keep their sizes; a turn not yet saved is converted as shown, and again after its undo', async () => {
  const { browser } = app;
  const first = await toWord('mixed.docx');
  assert.match(first.result, /^Successfully converted 3 page\(s\) to Word \(\.docx\) with Native PDF Reflow!$/);
  const sizes = docxPageSizes(first.path);
  // Writer writes one section per run of pages of one size, the last at the end.
  assert.deepEqual(
    [...new Set(sizes.map((s) => s.join('x')))].sort(),
    SIZES.map((s) => s.join('x')).sort(),
    `sections ${JSON.stringify(sizes)}`,
  );
  const pages = renderedPages(first.path, 'first');
  assert.equal(pages.length, 3);
  pages.forEach((page, i) => {
    assert.ok(near(page.size, SIZES[i]), `page ${i + 1} is ${page.size.join(' x ')}`);
    assert.match(page.text, new RegExp(`${PAGE_NAMES[i]} sheet line 1`));
    for (const other of PAGE_NAMES.filter((_, j) => j !== i)) assert.doesNotMatch(page.text, new RegExp(`${other} sheet`));
  });

  // Turn the small page; the tab now holds unsaved bytes, and those are converted.
  await rotateRight(3);
  assert.equal(await browser.execute(() => window.rovozirovStore.getState().getActiveTab().isDirty), true);
  const turned = await toWord('turned.docx');
  assert.match(turned.result, /with Native PDF Reflow!$/);
  const turnedPages = renderedPages(turned.path, 'turned');
  assert.deepEqual(
    turnedPages.map((p) => p.size.map(Math.round)),
    [
      [612, 792],
      [792, 612],
      [595, 420],
    ],
  );
  assert.ok(docxWords(turned.path).includes('Small sheet line 5'));
  await screenshot(browser, 'conversion-sequences-turned');

  // Undo the turn: the next conversion has the small page upright again.
  const before = await browser.execute(() => window.rovozirovStore.getState().getActiveTab().historyIndex);
  await browser.keys(['Control', 'z']);
  await waitInPage(browser, 'the undo', (index) => window.rovozirovStore.getState().getActiveTab().historyIndex !== index, before);
  await waitIdle();
  const undone = await toWord('undone.docx');
  assert.deepEqual(
    renderedPages(undone.path, 'undone').map((p) => p.size.map(Math.round)),
    [
      [612, 792],
      [792, 612],
      [420, 595],
    ],
  );
});

test("PDF to Word laid out by the page's own analysis (a typed range, the visual layout): each page keeps its size", async () => {
  for (const [option, file] of [
    ['editable', 'typed.docx'],
    ['visual', 'visual.docx'],
  ]) {
    const { path, result } = await toWord(file, { option, range: '1-3' });
    assert.match(result, /^Successfully converted 3 page\(s\) to Word \(\.docx\) — /);
    const pages = renderedPages(path, option);
    assert.deepEqual(
      pages.map((p) => p.size.map(Math.round)),
      [
        [612, 792],
        [792, 612],
        [420, 595],
      ],
      option,
    );
  }
  const text = renderedPages(join(work, 'typed.docx'), 'typed-text');
  PAGE_NAMES.forEach((name, i) => assert.match(text[i].text, new RegExp(`${name} sheet line 5`)));
});
