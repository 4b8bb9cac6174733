import { afterEach, describe, expect, it } from 'vitest';
import type { AnnotationItem, PdfInfoResult } from '../../src/backend/records';
import { withWorkingPdf } from '../../src/backend/workingPdf';
import type { WorkingPdfSource } from '../../src/backend/workingPdf';
import { installFakeBridge, removeFakeBridge } from '../support/fakeBridge';

afterEach(removeFakeBridge);

const info = { path: '/d/a.pdf', fileName: 'a.pdf', pageCount: 1 } as PdfInfoResult;
const mark = { id: 'm', page: 1, kind: 'rect', x: 0, y: 0, width: 0.1, height: 0.1, color: '#000000' } as AnnotationItem;
const bytes = new Uint8Array([1, 2, 3]);
const WORKING = '/tmp/rovozirov_working_1_2.pdf';

function tab(overrides: Partial<WorkingPdfSource>): WorkingPdfSource {
  return { pdfBytes: bytes, annotations: [], isDirty: false, metadata: info, filePath: '/d/a.pdf', ...overrides };
}

describe('withWorkingPdf', () => {
  it('runs on the saved file when the tab is exactly that file', async () => {
    const calls = installFakeBridge();
    const seen: string[] = [];
    const result = await withWorkingPdf(tab({}), async (path) => {
      seen.push(path);
      return 7;
    });
    expect(result).toBe(7);
    expect(seen).toEqual(['/d/a.pdf']);
    expect(calls).toEqual([]);
  });

  it.each([
    ['unsaved changes', { isDirty: true }],
    ['one annotation', { annotations: [mark] }],
    ['no document information', { metadata: null }],
    ['no file path', { filePath: null }],
    ['an empty file path', { filePath: '' }],
  ])('uses and removes a working copy for a tab with %s', async (_label, overrides) => {
    const calls = installFakeBridge((cmd) => (cmd === 'prepare_working_pdf_temp' ? WORKING : null));
    const current = tab(overrides);
    const seen: string[] = [];
    const result = await withWorkingPdf(current, async (path) => {
      seen.push(path);
      return 'done';
    });
    expect(result).toBe('done');
    expect(seen).toEqual([WORKING]);
    expect(calls).toEqual([
      { cmd: 'prepare_working_pdf_temp', args: { pdfBytes: bytes, annotations: [...current.annotations] } },
      { cmd: 'remove_temp_file', args: { path: WORKING } },
    ]);
  });

  it.each([
    ['still the version the tab read', '3', ['plugin:file|stat'], '/d/a.pdf'],
    ['written since by another program', '4', ['plugin:file|stat', 'prepare_working_pdf_temp', 'remove_temp_file'], WORKING],
  ])('a clean tab whose file is %s runs on that file only then', async (_label, versionNow, commands, used) => {
    const calls = installFakeBridge((cmd) => {
      if (cmd === 'plugin:file|stat') return { path: '/d/a.pdf', version: versionNow };
      return cmd === 'prepare_working_pdf_temp' ? WORKING : null;
    });
    const seen: string[] = [];
    await withWorkingPdf(tab({ fileVersion: { path: '/d/a.pdf', version: '3' } }), async (path) => void seen.push(path));
    expect(seen).toEqual([used]);
    expect(calls.map((c) => c.cmd)).toEqual(commands);
  });

  it('removes the working copy when the tool fails, and passes the failure on', async () => {
    const calls = installFakeBridge((cmd) => (cmd === 'prepare_working_pdf_temp' ? WORKING : null));
    await expect(
      withWorkingPdf(tab({ isDirty: true }), async () => {
        throw 'Invalid operation: Crop margins cannot be negative';
      }),
    ).rejects.toBe('Invalid operation: Crop margins cannot be negative');
    expect(calls.map((c) => c.cmd)).toEqual(['prepare_working_pdf_temp', 'remove_temp_file']);
  });

  it('does not report a failed removal', async () => {
    installFakeBridge((cmd) => {
      if (cmd === 'remove_temp_file') throw 'permission denied';
      return WORKING;
    });
    await expect(withWorkingPdf(tab({ isDirty: true }), async () => 3)).resolves.toBe(3);
  });

  it('passes a failed working copy on without running the tool or removing anything', async () => {
    const calls = installFakeBridge(() => {
      throw 'PDF engine error: bad xref';
    });
    let ran = false;
    await expect(
      withWorkingPdf(tab({ isDirty: true }), async () => {
        ran = true;
      }),
    ).rejects.toBe('PDF engine error: bad xref');
    expect(ran).toBe(false);
    expect(calls.map((c) => c.cmd)).toEqual(['prepare_working_pdf_temp']);
  });
});
