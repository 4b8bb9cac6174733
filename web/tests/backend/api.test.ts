import { afterEach, describe, expect, it } from 'vitest';
import { backendApi } from '../../src/backend/api';
import type { BackendApi } from '../../src/backend/api';
import { NO_SHELL_MESSAGE } from '../../src/backend/bridge';
import type { AnnotationItem } from '../../src/backend/records';
import { installFakeBridge, removeFakeBridge } from '../support/fakeBridge';

afterEach(removeFakeBridge);

const pdf = new Uint8Array([37, 80, 68, 70, 0, 255]);
const other = new Uint8Array([1, 2, 3]);
const mark: AnnotationItem = {
  id: 'a1',
  page: 2,
  kind: 'rect',
  x: 0.1,
  y: 0.2,
  width: 0.3,
  height: 0.4,
  color: '#FF0000',
  points: [{ x: 0.5, y: 0.5 }],
};
const watermark = { text: 'DRAFT', fontSize: 48, opacity: 0.3, angleDeg: 45, color: '#888888', pageRange: '1-2' };
const headerFooter = {
  headerLeft: 'a',
  headerCenter: 'b',
  headerRight: 'c',
  footerLeft: 'd',
  footerCenter: '',
  footerRight: 'f',
  includePageNumbers: true,
  fontSize: 10,
};
const encrypt = { userPassword: 'u', ownerPassword: 'o', allowPrint: true, allowCopy: false, allowModify: false };
const metadata = { title: 'T', author: 'A', subject: 'S', keywords: 'K' };
const ocrBoxes: [number, { text: string; x: number; y: number; width: number; height: number }[]][] = [
  [1, [{ text: 'Halo', x: 0.1, y: 0.1, width: 0.2, height: 0.05 }]],
];
const richPages = [{ text: 'p1', imageDataUrl: null, widthPx: null, heightPx: null }];
const docxPages = [{ widthPt: 595, heightPt: 842, blocks: [{ kind: 'heading' as const, level: 1, text: 'H' }] }];
const sheets = [{ name: 'Sheet1', rows: [['a', 'b']] }];
const slides = [{ widthPt: 720, heightPt: 540, title: 'T', bodyLines: ['x'] }];
const zipEntries = [{ fileName: 'page-1.png', dataUrl: 'data:image/png;base64,AAAA' }];

// [method, parameters, command, the exact JSON argument object]
const CASES: [keyof BackendApi, unknown[], string, Record<string, unknown>][] = [
  ['readPdfBytes', ['/d/a.pdf'], 'read_pdf_bytes', { path: '/d/a.pdf' }],
  ['saveBase64File', ['/d/p.png', 'data:image/png;base64,AA'], 'save_base64_file', { outputPath: '/d/p.png', dataUrl: 'data:image/png;base64,AA' }],
  ['createBlankPdf', ['/d/new.pdf'], 'create_blank_pdf', { outputPath: '/d/new.pdf' }],
  ['getPdfInfo', ['/d/a.pdf'], 'get_pdf_info', { path: '/d/a.pdf' }],
  ['updateMetadata', ['/i.pdf', '/o.pdf', metadata], 'update_pdf_metadata', { inputPath: '/i.pdf', outputPath: '/o.pdf', metadata }],
  ['extractText', ['/d/a.pdf'], 'extract_pdf_text', { path: '/d/a.pdf' }],
  ['mergePdfs', [['/a.pdf', '/b.pdf'], '/o.pdf'], 'merge_pdfs', { inputPaths: ['/a.pdf', '/b.pdf'], outputPath: '/o.pdf' }],
  ['splitPdf', ['/i.pdf', '/out', 'every_n', '2'], 'split_pdf', { inputPath: '/i.pdf', outputDir: '/out', mode: 'every_n', rangeOrStep: '2' }],
  ['splitPdf', ['/w.pdf', '/out', 'range', '1-2', 'Отчёт.pdf'], 'split_pdf', { inputPath: '/w.pdf', outputDir: '/out', mode: 'range', rangeOrStep: '1-2', fileName: 'Отчёт.pdf' }],
  ['rotatePages', ['/i.pdf', '/o.pdf', [1, 3], 90], 'rotate_pages', { inputPath: '/i.pdf', outputPath: '/o.pdf', pageNumbers: [1, 3], degrees: 90 }],
  ['deletePages', ['/i.pdf', '/o.pdf', [2]], 'delete_pages', { inputPath: '/i.pdf', outputPath: '/o.pdf', pageNumbers: [2] }],
  ['reorderOrExtractPages', ['/i.pdf', '/o.pdf', [3, 1]], 'reorder_or_extract_pages', { inputPath: '/i.pdf', outputPath: '/o.pdf', pageOrder: [3, 1] }],
  ['insertBlankPage', ['/i.pdf', '/o.pdf', 0], 'insert_blank_page', { inputPath: '/i.pdf', outputPath: '/o.pdf', afterPage: 0 }],
  ['applyAnnotations', ['/i.pdf', '/o.pdf', [mark]], 'apply_annotations', { inputPath: '/i.pdf', outputPath: '/o.pdf', annotations: [mark] }],
  ['compressPdf', ['/i.pdf', '/o.pdf'], 'compress_pdf', { inputPath: '/i.pdf', outputPath: '/o.pdf' }],
  ['addWatermark', ['/i.pdf', '/o.pdf', watermark], 'add_watermark', { inputPath: '/i.pdf', outputPath: '/o.pdf', options: watermark }],
  ['addHeaderFooter', ['/i.pdf', '/o.pdf', headerFooter], 'add_header_footer', { inputPath: '/i.pdf', outputPath: '/o.pdf', options: headerFooter }],
  ['cropPages', ['/i.pdf', '/o.pdf', 1, 2, 3, 4, '1-3'], 'crop_pages', { inputPath: '/i.pdf', outputPath: '/o.pdf', marginLeft: 1, marginRight: 2, marginTop: 3, marginBottom: 4, pageRange: '1-3' }],
  ['decryptPdf', ['/i.pdf', '/o.pdf', 'pw'], 'decrypt_pdf', { inputPath: '/i.pdf', outputPath: '/o.pdf', password: 'pw' }],
  ['encryptPdf', ['/i.pdf', '/o.pdf', encrypt], 'encrypt_pdf', { inputPath: '/i.pdf', outputPath: '/o.pdf', options: encrypt }],
  ['imagesToPdf', [['/a.png'], '/o.pdf'], 'images_to_pdf', { imagePaths: ['/a.png'], outputPath: '/o.pdf' }],
  ['exportToText', ['/i.pdf', '/o.md', true], 'export_pdf_to_text', { inputPath: '/i.pdf', outputPath: '/o.md', asMarkdown: true }],
  ['exportToDocx', ['/i.pdf', '/o.docx'], 'export_pdf_to_docx', { inputPath: '/i.pdf', outputPath: '/o.docx' }],
  ['exportToCsv', ['/i.pdf', '/o.csv'], 'export_pdf_to_csv', { inputPath: '/i.pdf', outputPath: '/o.csv' }],
  ['saveTextAsDocx', [['one', 'two'], '/o.docx'], 'save_text_as_docx', { pages: ['one', 'two'], outputPath: '/o.docx' }],
  ['savePagesAsPptx', [['one'], '/o.pptx'], 'save_pages_as_pptx', { pages: ['one'], outputPath: '/o.pptx' }],
  ['createOcrPdfMem', [['text']], 'create_ocr_pdf_mem', { pages: ['text'] }],
  ['windowsNativeOcr', ['data:image/png;base64,AA'], 'windows_native_ocr', { pngDataUrl: 'data:image/png;base64,AA' }],
  ['windowsNativeOcrBoxes', ['data:image/png;base64,AA'], 'windows_native_ocr_boxes', { pngDataUrl: 'data:image/png;base64,AA' }],
  ['embedOcrTextLayerMem', [pdf, ocrBoxes], 'embed_ocr_text_layer_mem', { pdfBytes: pdf, pageBoxes: ocrBoxes }],
  ['jpegPagesToPdf', [['data:image/jpeg;base64,AA'], '/o.pdf'], 'jpeg_pages_to_pdf', { jpegDataUrls: ['data:image/jpeg;base64,AA'], outputPath: '/o.pdf' }],
  ['jpegPagesToPdfMem', [['data:image/jpeg;base64,AA']], 'jpeg_pages_to_pdf_mem', { jpegDataUrls: ['data:image/jpeg;base64,AA'] }],
  ['combineAnyFilesToPdf', [['/a.docx', '/b.pdf'], '/o.pdf'], 'combine_any_files_to_pdf', { inputPaths: ['/a.docx', '/b.pdf'], outputPath: '/o.pdf' }],
  ['saveRichPagesAsDocx', [richPages, '/o.docx'], 'save_rich_pages_as_docx', { pages: richPages, outputPath: '/o.docx' }],
  ['saveRichPagesAsPptx', [richPages, '/o.pptx'], 'save_rich_pages_as_pptx', { pages: richPages, outputPath: '/o.pptx' }],
  ['convertPdfBytesToDocxNative', [pdf, '/o.docx'], 'convert_pdf_bytes_to_docx_native', { pdfBytes: pdf, outputPath: '/o.docx' }],
  ['saveTextFile', ['/o.txt', 'hello'], 'save_text_file', { outputPath: '/o.txt', content: 'hello' }],
  ['reorderPagesMem', [pdf, [2, 1]], 'reorder_pages_mem', { pdfBytes: pdf, pageOrder: [2, 1] }],
  ['rotatePagesMem', [pdf, [], -90], 'rotate_pages_mem', { pdfBytes: pdf, pageNumbers: [], degrees: -90 }],
  ['deletePagesMem', [pdf, [1]], 'delete_pages_mem', { pdfBytes: pdf, pageNumbers: [1] }],
  ['insertBlankPageMem', [pdf, 3], 'insert_blank_page_mem', { pdfBytes: pdf, afterPage: 3 }],
  ['insertPdfPagesMem', [pdf, '/x.pdf', 1], 'insert_pdf_pages_mem', { pdfBytes: pdf, insertPdfPath: '/x.pdf', afterPage: 1 }],
  ['copyPageBetweenPdfsMem', [pdf, 2, other], 'copy_page_between_pdfs_mem', { sourcePdfBytes: pdf, pageNum: 2, targetPdfBytes: other }],
  ['saveWorkingPdf', [pdf, [mark], '/o.pdf'], 'save_working_pdf', { pdfBytes: pdf, annotations: [mark], outputPath: '/o.pdf' }],
  ['applyAnnotationsMem', [pdf, [mark]], 'apply_annotations_mem', { pdfBytes: pdf, annotations: [mark] }],
  ['prepareWorkingPdfTemp', [pdf, [mark]], 'prepare_working_pdf_temp', { pdfBytes: pdf, annotations: [mark] }],
  ['removeTempFile', ['/tmp/w.pdf'], 'remove_temp_file', { path: '/tmp/w.pdf' }],
  ['saveStructuredDocx', [docxPages, '/o.docx'], 'save_structured_docx', { input: { pages: docxPages }, outputPath: '/o.docx' }],
  ['saveStructuredXlsx', [sheets, '/o.xlsx'], 'save_structured_xlsx', { sheets, outputPath: '/o.xlsx' }],
  ['saveStructuredPptx', [slides, '/o.pptx'], 'save_structured_pptx', { slides, outputPath: '/o.pptx' }],
  ['saveImagesAsZip', [zipEntries, '/o.zip'], 'save_images_as_zip', { entries: zipEntries, outputPath: '/o.zip' }],
];

// Methods whose answer is a byte buffer.
const BYTE_RESULTS = new Set<keyof BackendApi>([
  'readPdfBytes',
  'createOcrPdfMem',
  'embedOcrTextLayerMem',
  'jpegPagesToPdfMem',
  'reorderPagesMem',
  'rotatePagesMem',
  'deletePagesMem',
  'insertBlankPageMem',
  'saveWorkingPdf',
  'applyAnnotationsMem',
]);
// Methods whose answer is [bytes, page count].
const COUNTED_BYTE_RESULTS = new Set<keyof BackendApi>(['insertPdfPagesMem', 'copyPageBetweenPdfsMem']);

function call(method: keyof BackendApi, params: unknown[]): Promise<unknown> {
  return (backendApi[method] as (...a: unknown[]) => Promise<unknown>)(...params);
}

describe('BackendApi', () => {
  it('has one method per back-end command but the link and update commands', () => {
    expect(Object.keys(backendApi)).toHaveLength(50);
    expect(new Set(CASES.map(([method]) => method))).toEqual(new Set(Object.keys(backendApi)));
    expect(new Set(CASES.map(([, , cmd]) => cmd)).size).toBe(50);
  });

  it.each(CASES)('%s sends its command with the exact argument keys', async (method, params, cmd, args) => {
    const calls = installFakeBridge((name) => {
      if (COUNTED_BYTE_RESULTS.has(method)) return [new Uint8Array([9, 8]), 4];
      if (BYTE_RESULTS.has(method)) return new Uint8Array([9, 8]);
      return `answer of ${name}`;
    });
    const result = await call(method, params);
    expect(calls).toEqual([{ cmd, args }]);
    // The exact key sets matter to the back end's readers: no extra keys.
    expect(Object.keys(calls[0].args ?? {}).sort()).toEqual(Object.keys(args).sort());
    if (BYTE_RESULTS.has(method)) {
      expect(result).toBeInstanceOf(Uint8Array);
      expect(Array.from(result as Uint8Array)).toEqual([9, 8]);
    } else if (COUNTED_BYTE_RESULTS.has(method)) {
      const { bytes, totalPages } = result as { bytes: Uint8Array; totalPages: number };
      expect(bytes).toBeInstanceOf(Uint8Array);
      expect(Array.from(bytes)).toEqual([9, 8]);
      expect(totalPages).toBe(4);
    } else {
      expect(result).toBe(`answer of ${cmd}`);
    }
  });

  it.each([
    ['an empty text', ''],
    ['no value', undefined],
    ['null', null],
  ])('cropPages sends pageRange null for %s', async (_label, pageRange) => {
    const calls = installFakeBridge(() => 3);
    await backendApi.cropPages('/i.pdf', '/o.pdf', 0, 0, 0, 0, pageRange);
    expect(calls[0].args).toHaveProperty('pageRange', null);
  });

  it('hands documents to the bridge as they are and passes byte answers on as they came', async () => {
    const big = new Uint8Array(1 << 20).fill(7);
    const answer = new Uint8Array(3);
    const calls = installFakeBridge(() => answer);
    expect(await backendApi.reorderPagesMem(big, [1])).toBe(answer);
    // No copy and no conversion on the page's side: the bridge takes the bytes.
    expect(calls[0].args?.pdfBytes).toBe(big);
    const counted = installFakeBridge(() => [answer, 2]);
    expect(await backendApi.copyPageBetweenPdfsMem(big, 1, pdf)).toEqual({ bytes: answer, totalPages: 2 });
    expect(counted[0].args?.sourcePdfBytes).toBe(big);
    expect(counted[0].args?.targetPdfBytes).toBe(pdf);
  });

  it('passes a rejection on with the exact text', async () => {
    const text = 'I/O error: No such file or directory (os error 2)';
    installFakeBridge(() => {
      throw text;
    });
    await expect(backendApi.readPdfBytes('/missing.pdf')).rejects.toBe(text);
    await expect(backendApi.mergePdfs([], '/o.pdf')).rejects.toBe(text);
  });

  it('refuses an answer that is not a byte array instead of making an empty document', async () => {
    installFakeBridge(() => ({ not: 'bytes' }));
    await expect(backendApi.readPdfBytes('/a.pdf')).rejects.toMatch(/read_pdf_bytes.*byte array/);
    await expect(backendApi.insertPdfPagesMem(pdf, '/x.pdf', 0)).rejects.toMatch(/insert_pdf_pages_mem/);
    // Numbers are not bytes: the window's bridge never answers a document so.
    installFakeBridge(() => [37, 80, 68, 70]);
    await expect(backendApi.applyAnnotationsMem(pdf, [])).rejects.toMatch(/apply_annotations_mem.*byte array/);
  });

  it('rejects every call outside the desktop window', async () => {
    removeFakeBridge();
    await expect(backendApi.getPdfInfo('/a.pdf')).rejects.toBe(NO_SHELL_MESSAGE);
    await expect(backendApi.saveWorkingPdf(pdf, [], '/o.pdf')).rejects.toBe(NO_SHELL_MESSAGE);
  });
});
