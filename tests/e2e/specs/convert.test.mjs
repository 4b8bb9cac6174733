// Converting the open document to Word, Excel, CSV and PowerPoint in the real
// window; the files are read back by unzip, xmllint and LibreOffice.

import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { removeDir, startApp } from '../support/app.mjs';
import { textPdf } from '../support/fixtures.mjs';
import { docxWords, officeText, sheetCells, xpathCount, zipEntries, zipPart } from '../support/office.mjs';
import { byTestId, click, convertResult, openDocument, openModal, screenshot, setField } from '../support/page.mjs';

const TABLE = [
  ['Item', 'Quantity', 'Price'],
  ['Apples', '12', '1,200'],
  ['Pears', '7', '840'],
];

// A heading, a paragraph wrapped over three lines, a list of three items and a 3 x 3 table.
const reportPage = [
  { text: 'Quarterly Harvest Report', x: 72, y: 80, size: 22, bold: true },
  { text: 'The orchard produced more fruit this season than in any season before it, and the', y: 120 },
  { text: 'storage sheds were filled twice over before the first frost arrived in the valley', y: 134 },
  { text: 'below the hills.', y: 148 },
  { text: '- Apples were picked early', y: 180 },
  { text: '- Pears ripened late', y: 196 },
  { text: '- Plums were sold at market', y: 212 },
  ...TABLE.flatMap((row, r) => row.map((text, c) => ({ text, x: 72 + c * 170, y: 250 + r * 16, bold: r === 0 }))),
];
const secondPage = [
  { text: 'Second page', x: 72, y: 80, size: 22, bold: true },
  { text: 'Left', x: 72, y: 120 },
  { text: 'Right', x: 300, y: 120 },
];
const fortyLines = Array.from({ length: 40 }, (_, i) => ({ text: `Point number ${i + 1}`, y: 40 + i * 18 }));

let app;
let work;
before(async () => {
  work = mkdtempSync(join(tmpdir(), 'rovozirov-e2e-convert-'));
  writeFileSync(join(work, 'report.pdf'), textPdf([reportPage, secondPage]));
  writeFileSync(join(work, 'slides.pdf'), textPdf([fortyLines]));
  app = await startApp();
  await openDocument(app.browser, join(work, 'report.pdf'));
  // A mark the conversions must carry: drawn in before any route reads the document.
  await app.browser.execute(() =>
    window.rovozirovStore.getState().addAnnotation({
      id: 'mark-1',
      page: 1,
      kind: 'text',
      x: 0.1,
      y: 0.02,
      width: 0.4,
      height: 0.04,
      color: '#111827',
      text: 'Stamped remark',
      fontSize: 12,
      fontFamily: 'Arial',
    }),
  );
});
after(async () => {
  await app?.close();
  removeDir(work);
});

/** Runs one conversion to `file` and answers the dialog's result line. */
async function convert(browser, modal, { option, range = '', file, shot }) {
  await openModal(browser, modal);
  if (option) await click(browser, `convert-option-${option}`);
  await setField(browser, 'convert-range', range);
  const path = join(work, file);
  rmSync(path, { force: true });
  app.dialogScript({ save: path });
  await click(browser, 'convert-start');
  if (shot) {
    await browser.waitUntil(async () => (await byTestId(browser, 'convert-progress')).isExisting(), { timeout: 20000 });
    await screenshot(browser, shot);
  }
  return convertResult(browser, path, file);
}

test('Word, editable, whole document: the office suite writes its text in reading order, with the marks drawn in; a typed range skips it', async () => {
  const { browser } = app;
  await openModal(browser, 'convertWord');
  await screenshot(browser, 'convert-idle');
  const whole = await convert(browser, 'convertWord', { option: 'editable', file: 'native.docx', shot: 'convert-running' });
  assert.match(whole.result, /^Successfully converted 2 page\(s\) to Word \(\.docx\) with Native PDF Reflow!$/);
  // The pages' text in reading order, the second page after a page break.
  const text = docxWords(whole.path);
  const at = ['Stamped remark', 'Quarterly Harvest Report', 'storage sheds', 'Apples', 'Second page'].map((words) => text.indexOf(words));
  assert.ok(at.every((index, i) => index >= 0 && (i === 0 || index > at[i - 1])), `pages in reading order: ${text}`);
  assert.equal(xpathCount(whole.path, 'word/document.xml', "//*[local-name()='br'][@*[local-name()='type']='page']"), 1);
  // "1-2" covers every page but is typed out: the page's own analysis writes the file.
  const typed = await convert(browser, 'convertWord', { option: 'editable', range: '1-2', file: 'typed.docx' });
  assert.match(typed.result, /^Successfully converted 2 page\(s\) to Word \(\.docx\) — Editable Layout\.$/);
});

test('Word, editable, on page 1: the page\'s own analysis gives a heading, text and one 3 x 3 table', async () => {
  const { browser } = app;
  const { path, result } = await convert(browser, 'convertWord', { option: 'editable', range: '1', file: 'editable.docx' });
  assert.match(result, /Successfully converted 1 page\(s\) to Word \(\.docx\) — Editable Layout\./);
  const text = officeText(path);
  for (const cell of [...TABLE.flat(), 'Quarterly Harvest Report', 'Stamped remark']) assert.ok(text.includes(cell), `"${cell}" in the text`);
  assert.equal(xpathCount(path, 'word/document.xml', "//*[local-name()='tbl']"), 1);
  assert.equal(xpathCount(path, 'word/document.xml', "//*[local-name()='tbl']/*[local-name()='tr']"), 3);
});

test('Word, visual: one picture per page', async () => {
  const { path } = await convert(app.browser, 'convertWord', { option: 'visual', file: 'visual.docx' });
  assert.equal(zipEntries(path).filter((e) => e.startsWith('word/media/')).length, 2);
  assert.equal(xpathCount(path, 'word/document.xml', "//*[local-name()='drawing']"), 2);
});

test('Excel: one worksheet per page, cells at their columns', async () => {
  const { path, result } = await convert(app.browser, 'convertExcel', { option: 'xlsx', file: 'report.xlsx' });
  assert.match(result, /with 2 worksheet\(s\)!/);
  assert.equal(zipEntries(path).filter((e) => /^xl\/worksheets\/sheet\d+\.xml$/.test(e)).length, 2);
  const cells = Object.entries(sheetCells(path, 1));
  const refOf = (value) => cells.find(([, v]) => v === value)?.[0];
  // The table's three columns are three columns of the sheet, its rows consecutive rows.
  const [item, quantity, price] = TABLE[0].map(refOf);
  assert.deepEqual([item, quantity, price].map((ref) => ref.replace(/\d+/, '')), ['A', 'B', 'C']);
  const row = (ref) => Number(ref.replace(/[A-Z]+/, ''));
  assert.equal(row(refOf('Apples')), row(item) + 1);
  assert.equal(refOf('1,200') ?? refOf('1200'), `C${row(item) + 1}`);
  assert.ok(cells.some(([, v]) => String(v).includes('Stamped remark')));
  const second = Object.values(sheetCells(path, 2));
  assert.ok(second.includes('Left') && second.includes('Right'));
});

test('CSV: a byte order mark, CR LF line ends, and a quoted cell with a comma', async () => {
  const { path } = await convert(app.browser, 'convertExcel', { option: 'csv', file: 'report.csv' });
  const bytes = readFileSync(path);
  assert.deepEqual([...bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf]);
  const text = bytes.toString('utf8').slice(1);
  assert.ok(text.endsWith('\r\n'));
  assert.equal(text.split('\r\n').some((line) => line.includes('\n')), false);
  assert.match(text, /^"--- Page 1 ---"\r\n/);
  assert.match(text, /\r\nApples,12,"1,200"\r\n/);
  assert.match(text, /Stamped remark/);
});

test('PowerPoint, editable: a page of 40 lines becomes three slides', async () => {
  const { browser } = app;
  await openDocument(browser, join(work, 'slides.pdf'));
  const { path, result } = await convert(browser, 'convertPpt', { option: 'editable', file: 'slides.pptx' });
  assert.match(result, /with 3 slide\(s\)!/);
  assert.equal(zipEntries(path).filter((e) => /^ppt\/slides\/slide\d+\.xml$/.test(e)).length, 3);
  assert.match(zipPart(path, 'ppt/slides/slide2.xml'), /Point number 1 \(cont\.\)/);
  await screenshot(browser, 'convert-result');
});

test('A page turned with Rotate Right converts as it reads: its table in rows and columns, its picture and Word page turned', async () => {
  const { browser } = app;
  writeFileSync(join(work, 'turned.pdf'), textPdf([reportPage]));
  await openDocument(browser, join(work, 'turned.pdf'));
  const bytesBefore = await browser.execute(() => window.rovozirovStore.getState().getActiveTab().pdfBytes.length);
  await click(browser, 'ribbon-tab-home');
  await click(browser, 'home-rotate');
  await click(browser, 'menu-rotate-right');
  await browser.waitUntil(
    () => browser.execute((size) => window.rovozirovStore.getState().getActiveTab().pdfBytes.length !== size, bytesBefore),
    { timeout: 20000, timeoutMsg: 'the page was not turned' },
  );

  const { path: sheet } = await convert(browser, 'convertExcel', { option: 'xlsx', file: 'turned.xlsx' });
  const cells = Object.entries(sheetCells(sheet, 1));
  const refOf = (value) => cells.find(([, v]) => v === value)?.[0];
  const row = (ref) => Number(ref.replace(/[A-Z]+/, ''));
  const [item, quantity, price] = TABLE[0].map(refOf);
  assert.deepEqual([item, quantity, price].map((ref) => ref?.replace(/\d+/, '')), ['A', 'B', 'C'], JSON.stringify(cells));
  assert.equal(row(refOf('Apples')), row(item) + 1);
  assert.equal(row(refOf('Pears')), row(item) + 2);
  assert.ok(row(refOf('Quarterly Harvest Report')) < row(item));

  const { path: word } = await convert(browser, 'convertWord', { option: 'visual', file: 'turned.docx' });
  const documentXml = zipPart(word, 'word/document.xml');
  assert.match(documentXml, /w:orient="landscape"/);
  const [, cx, cy] = documentXml.match(/<wp:extent cx="(\d+)" cy="(\d+)"/).map(Number);
  assert.ok(cx > cy, `the picture is ${cx} x ${cy}`);
});
