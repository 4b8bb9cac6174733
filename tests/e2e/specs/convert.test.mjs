// Converting the open document to Word, Excel, CSV and PowerPoint in the real
// window; the files are read back by unzip, xmllint and LibreOffice.

import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { removeDir, startApp } from '../support/app.mjs';
import { textPdf } from '../support/fixtures.mjs';
import { docxWords } from '../support/office.mjs';
import { byTestId, click, openDocument, openModal, screenshot, setField, textOf } from '../support/page.mjs';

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

let app;
let work;
before(async () => {
  work = mkdtempSync(join(tmpdir(), 'rovozirov-e2e-convert-'));
  writeFileSync(join(work, 'report.pdf'), textPdf([reportPage, secondPage]));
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
  await browser.waitUntil(async () => (await byTestId(browser, 'convert-result')).isExisting(), {
    timeout: 300000,
    interval: 250,
    timeoutMsg: `no result for ${file}`,
  });
  assert.ok(existsSync(path), `${file} was written`);
  const result = await textOf(browser, 'convert-result');
  await click(browser, 'convert-close');
  return { path, result };
}

test('Word, editable, whole document: the office suite converts it, with the marks drawn in', async () => {
  const { browser } = app;
  await openModal(browser, 'convertWord');
  await screenshot(browser, 'convert-idle');
  const whole = await convert(browser, 'convertWord', { option: 'editable', file: 'native.docx', shot: 'convert-running' });
  assert.match(whole.result, /^Successfully converted 2 page\(s\) to Word \(\.docx\) with Native PDF Reflow!$/);
  // The office suite puts the page's text in text boxes.
  const text = docxWords(whole.path);
  for (const words of ['Quarterly Harvest Report', 'Stamped remark', 'Apples']) assert.ok(text.includes(words), `"${words}" in ${text}`);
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
