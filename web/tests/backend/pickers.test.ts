import { afterEach, describe, expect, it } from 'vitest';
import { NO_SHELL_MESSAGE } from '../../src/backend/bridge';
import {
  folderOfPath,
  pickFolder,
  pickImageFiles,
  pickPdfFiles,
  pickSavePath,
  pickSupportedFiles,
  setSaveFolderSource,
  SUPPORTED_FILE_FILTERS,
} from '../../src/backend/pickers';
import { installFakeBridge, removeFakeBridge } from '../support/fakeBridge';

afterEach(() => {
  removeFakeBridge();
  setSaveFolderSource(() => null);
});

describe('file pickers', () => {
  it.each([
    ['a cancelled dialog', null, null],
    ['one path', '/d/a.pdf', ['/d/a.pdf']],
    ['a list of paths', ['/d/a.pdf', '/d/b.pdf'], ['/d/a.pdf', '/d/b.pdf']],
    ['a one-element list', ['/d/a.pdf'], ['/d/a.pdf']],
    ['an empty list', [], null],
    ['something else', { path: '/d/a.pdf' }, null],
  ])('open pickers turn %s into %j', async (_label, answer, expected) => {
    installFakeBridge(() => answer);
    expect(await pickPdfFiles(true)).toEqual(expected);
    expect(await pickImageFiles()).toEqual(expected);
    expect(await pickSupportedFiles()).toEqual(expected);
  });

  it('asks the open dialog with each picker own options', async () => {
    const calls = installFakeBridge(() => null);
    await pickPdfFiles();
    await pickPdfFiles(true);
    await pickImageFiles(true);
    await pickSupportedFiles();
    await pickSupportedFiles(false);
    await pickFolder();
    const pdf = [{ name: 'PDF Documents', extensions: ['pdf'] }];
    const images = [{ name: 'Images', extensions: ['png', 'jpg', 'jpeg', 'bmp', 'webp', 'gif'] }];
    expect(calls.map((c) => c.cmd)).toEqual(Array(6).fill('plugin:dialog|open'));
    expect(calls.map((c) => c.args)).toEqual([
      { options: { multiple: false, directory: false, filters: pdf } },
      { options: { multiple: true, directory: false, filters: pdf } },
      { options: { multiple: true, directory: false, filters: images } },
      { options: { multiple: true, directory: false, filters: SUPPORTED_FILE_FILTERS } },
      { options: { multiple: false, directory: false, filters: SUPPORTED_FILE_FILTERS } },
      { options: { multiple: false, directory: true } },
    ]);
  });

  it('offers the supported types in their fixed order, every file last', () => {
    expect(SUPPORTED_FILE_FILTERS.map((f) => f.name)).toEqual([
      'All Supported Files (PDF, Office, Images, HTML, Text)',
      'PDF Documents',
      'Microsoft Office',
      'Images',
      'Web & Text',
      'All Files',
    ]);
    expect(SUPPORTED_FILE_FILTERS[0].extensions).toEqual([
      'pdf', 'docx', 'doc', 'xlsx', 'xls', 'csv', 'pptx', 'ppt', 'png', 'jpg', 'jpeg', 'bmp', 'webp', 'gif',
      'html', 'htm', 'txt', 'md', 'rtf', 'json', 'xml', 'log',
    ]);
    expect(SUPPORTED_FILE_FILTERS[5].extensions).toEqual(['*']);
  });

  it.each([
    [null, null],
    ['/d/out', '/d/out'],
    [['/d/a', '/d/b'], null],
    [['/d/a'], null],
  ])('pickFolder answers %j with %j', async (answer, expected) => {
    installFakeBridge(() => answer);
    expect(await pickFolder()).toBe(expected);
  });

  it('asks the save dialog with the default name and one filter', async () => {
    const calls = installFakeBridge(() => '/d/report_copy.pdf');
    expect(await pickSavePath('report_copy.pdf', 'PDF', ['pdf'])).toBe('/d/report_copy.pdf');
    expect(calls).toEqual([
      {
        cmd: 'plugin:dialog|save',
        args: { options: { defaultPath: 'report_copy.pdf', filters: [{ name: 'PDF', extensions: ['pdf'] }] } },
      },
    ]);
  });

  it.each([
    ['a bare name goes into the document folder', '/home/u/docs', 'report_copy.pdf', '/home/u/docs/report_copy.pdf'],
    ['at the root', '/', 'a.pdf', '/a.pdf'],
    ['a path stays where it points', '/home/u/docs', '/tmp/x.pdf', '/tmp/x.pdf'],
    ['no document folder leaves the name to the window', null, 'combined.pdf', 'combined.pdf'],
    ['an empty name stays empty', '/home/u', '', ''],
  ])('save dialog: %s', async (_label, folder, name, proposed) => {
    const calls = installFakeBridge(() => null);
    setSaveFolderSource(() => folder);
    await pickSavePath(name, 'PDF', ['pdf']);
    expect((calls[0].args as { options: { defaultPath: string } }).options.defaultPath).toBe(proposed);
  });

  it.each([
    ['/home/u/docs/report.pdf', '/home/u/docs'],
    ['/report.pdf', '/'],
    ['report.pdf', null],
    ['', null],
  ])('the folder of %j is %j', (path, folder) => {
    expect(folderOfPath(path)).toBe(folder);
  });

  it('gives no save path for a cancelled save dialog', async () => {
    installFakeBridge(() => null);
    expect(await pickSavePath('a.txt', 'Text', ['txt'])).toBeNull();
  });

  it('rejects outside the desktop window', async () => {
    await expect(pickPdfFiles()).rejects.toBe(NO_SHELL_MESSAGE);
    await expect(pickSavePath('a.pdf', 'PDF', ['pdf'])).rejects.toBe(NO_SHELL_MESSAGE);
  });
});
