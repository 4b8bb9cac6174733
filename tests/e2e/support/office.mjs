// Second readers for the Office files the window writes: the package's XML
// parts through unzip, and LibreOffice headless for the text a user would see.

import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { removeDir } from './app.mjs';

export function zipEntries(path) {
  return execFileSync('unzip', ['-Z1', path]).toString('utf8').trim().split('\n');
}

export function zipPart(path, part) {
  return execFileSync('unzip', ['-p', path, part], { maxBuffer: 1 << 28 }).toString('utf8');
}

/** The number of nodes an XPath expression finds in a part (namespaces ignored by local-name()). */
export function xpathCount(path, part, expression) {
  const xml = zipPart(path, part);
  return Number(execFileSync('xmllint', ['--xpath', `count(${expression})`, '-'], { input: xml }).toString('utf8').trim());
}

/** The document as plain text, converted by LibreOffice in a private profile. */
export function officeText(path) {
  const work = mkdtempSync(join(tmpdir(), 'rovozirov-e2e-soffice-'));
  try {
    execFileSync(
      'soffice',
      [`-env:UserInstallation=file://${join(work, 'profile')}`, '--headless', '--convert-to', 'txt:Text', '--outdir', work, path],
      { stdio: 'ignore', timeout: 180000 },
    );
    return readFileSync(join(work, basename(path).replace(/\.[^.]+$/, '.txt')), 'utf8');
  } finally {
    removeDir(work);
  }
}

/** The cells of one worksheet of an .xlsx, by reference ("B3"), shared and inline strings resolved. */
export function sheetCells(path, sheetNumber) {
  const entries = zipEntries(path);
  const shared = entries.includes('xl/sharedStrings.xml')
    ? [...zipPart(path, 'xl/sharedStrings.xml').matchAll(/<si>([\s\S]*?)<\/si>/g)].map((m) => xmlText(m[1]))
    : [];
  const cells = {};
  const xml = zipPart(path, `xl/worksheets/sheet${sheetNumber}.xml`);
  for (const m of xml.matchAll(/<c\b([^>]*?)(?:\/>|>([\s\S]*?)<\/c>)/g)) {
    const ref = /\br="([A-Z]+\d+)"/.exec(m[1])?.[1];
    const type = /\bt="([^"]+)"/.exec(m[1])?.[1];
    const body = m[2] ?? '';
    if (!ref) continue;
    if (type === 's') cells[ref] = shared[Number(/<v>([^<]*)<\/v>/.exec(body)?.[1])];
    else if (type === 'inlineStr') cells[ref] = xmlText(body);
    else cells[ref] = /<v>([^<]*)<\/v>/.exec(body)?.[1] ?? '';
  }
  return cells;
}

function xmlText(fragment) {
  return [...fragment.matchAll(/<t(?:\s[^>]*)?>([^<]*)<\/t>/g)]
    .map((m) => m[1])
    .join('')
    .replace(/&lt;/g, '<')
    .replace(/&gt;/g, '>')
    .replace(/&quot;/g, '"')
    .replace(/&apos;/g, "'")
    .replace(/&amp;/g, '&');
}

/** Every text of a .docx's body, text boxes included, as one line of words. */
export function docxWords(path) {
  const texts = [...zipPart(path, 'word/document.xml').matchAll(/<w:t(?:\s[^>]*)?>([^<]*)<\/w:t>/g)].map((m) => m[1]);
  return xmlText(texts.map((t) => `<t>${t}</t>`).join('<t> </t>')).replace(/\s+/g, ' ').trim();
}
