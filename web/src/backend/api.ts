// One method per back-end command (all but opening links and the update
// check, which have their own functions). Each builds the command's argument
// object with its exact keys and passes the answer on; nothing is caught, so
// a rejection reaches the caller with the back end's own text. Documents go
// out and come back as Uint8Array: the bridge carries them as bytes.
import { invoke } from './bridge';
import { bytesFromWire } from './bytes';
import type {
  AnnotationItem,
  CompressResult,
  DocxPageInput,
  EncryptOptions,
  ExportPagePayload,
  HeaderFooterOptions,
  OcrLineBox,
  OcrPageBoxes,
  PdfBytesWithCount,
  PdfInfoResult,
  PptxSlideInput,
  UpdateMetadataInput,
  WatermarkOptions,
  XlsxSheetInput,
  ZipImageEntry,
} from './records';

export interface BackendApi {
  // Documents and files
  readPdfBytes(path: string): Promise<Uint8Array>;
  saveBase64File(outputPath: string, dataUrl: string): Promise<null>;
  createBlankPdf(outputPath: string): Promise<string>;
  getPdfInfo(path: string): Promise<PdfInfoResult>;
  updateMetadata(inputPath: string, outputPath: string, metadata: UpdateMetadataInput): Promise<null>;
  extractText(path: string): Promise<string[]>;
  saveTextFile(outputPath: string, content: string): Promise<null>;
  removeTempFile(path: string): Promise<null>;

  // Tools on files
  mergePdfs(inputPaths: string[], outputPath: string): Promise<number>;
  combineAnyFilesToPdf(inputPaths: string[], outputPath: string): Promise<number>;
  /** `fileName`: the document's name the parts are named after, when the input is a working copy standing for it. */
  splitPdf(inputPath: string, outputDir: string, mode: string, rangeOrStep: string, fileName?: string): Promise<string[]>;
  rotatePages(inputPath: string, outputPath: string, pageNumbers: number[], degrees: number): Promise<null>;
  deletePages(inputPath: string, outputPath: string, pageNumbers: number[]): Promise<number>;
  reorderOrExtractPages(inputPath: string, outputPath: string, pageOrder: number[]): Promise<number>;
  insertBlankPage(inputPath: string, outputPath: string, afterPage: number): Promise<number>;
  applyAnnotations(inputPath: string, outputPath: string, annotations: AnnotationItem[]): Promise<number>;
  compressPdf(inputPath: string, outputPath: string): Promise<CompressResult>;
  addWatermark(inputPath: string, outputPath: string, options: WatermarkOptions): Promise<number>;
  addHeaderFooter(inputPath: string, outputPath: string, options: HeaderFooterOptions): Promise<number>;
  cropPages(
    inputPath: string,
    outputPath: string,
    marginLeft: number,
    marginRight: number,
    marginTop: number,
    marginBottom: number,
    pageRange?: string | null,
  ): Promise<number>;
  decryptPdf(inputPath: string, outputPath: string, password: string): Promise<null>;
  encryptPdf(inputPath: string, outputPath: string, options: EncryptOptions): Promise<null>;
  imagesToPdf(imagePaths: string[], outputPath: string): Promise<number>;

  // Exports
  exportToText(inputPath: string, outputPath: string, asMarkdown: boolean): Promise<number>;
  exportToDocx(inputPath: string, outputPath: string): Promise<number>;
  exportToCsv(inputPath: string, outputPath: string): Promise<number>;
  saveTextAsDocx(pages: string[], outputPath: string): Promise<number>;
  savePagesAsPptx(pages: string[], outputPath: string): Promise<number>;
  saveRichPagesAsDocx(pages: ExportPagePayload[], outputPath: string): Promise<number>;
  saveRichPagesAsPptx(pages: ExportPagePayload[], outputPath: string): Promise<number>;
  convertPdfBytesToDocxNative(pdfBytes: Uint8Array, outputPath: string): Promise<boolean>;
  saveStructuredDocx(pages: DocxPageInput[], outputPath: string): Promise<number>;
  saveStructuredXlsx(sheets: XlsxSheetInput[], outputPath: string): Promise<number>;
  saveStructuredPptx(slides: PptxSlideInput[], outputPath: string): Promise<number>;
  saveImagesAsZip(entries: ZipImageEntry[], outputPath: string): Promise<number>;

  // OCR and page images
  createOcrPdfMem(pages: string[]): Promise<Uint8Array>;
  windowsNativeOcr(pngDataUrl: string): Promise<string>;
  windowsNativeOcrBoxes(pngDataUrl: string): Promise<OcrLineBox[]>;
  embedOcrTextLayerMem(pdfBytes: Uint8Array, pageBoxes: OcrPageBoxes[]): Promise<Uint8Array>;
  jpegPagesToPdf(jpegDataUrls: string[], outputPath: string): Promise<number>;
  jpegPagesToPdfMem(jpegDataUrls: string[]): Promise<Uint8Array>;

  // Page edits in memory
  reorderPagesMem(pdfBytes: Uint8Array, pageOrder: number[]): Promise<Uint8Array>;
  rotatePagesMem(pdfBytes: Uint8Array, pageNumbers: number[], degrees: number): Promise<Uint8Array>;
  deletePagesMem(pdfBytes: Uint8Array, pageNumbers: number[]): Promise<Uint8Array>;
  insertBlankPageMem(pdfBytes: Uint8Array, afterPage: number): Promise<Uint8Array>;
  insertPdfPagesMem(pdfBytes: Uint8Array, insertPdfPath: string, afterPage: number): Promise<PdfBytesWithCount>;
  copyPageBetweenPdfsMem(
    sourcePdfBytes: Uint8Array,
    pageNum: number,
    targetPdfBytes: Uint8Array,
  ): Promise<PdfBytesWithCount>;

  // Annotations and working copies
  saveWorkingPdf(pdfBytes: Uint8Array, annotations: AnnotationItem[], outputPath: string): Promise<Uint8Array>;
  applyAnnotationsMem(pdfBytes: Uint8Array, annotations: AnnotationItem[]): Promise<Uint8Array>;
  prepareWorkingPdfTemp(pdfBytes: Uint8Array, annotations: AnnotationItem[]): Promise<string>;
}

async function callBytes(cmd: string, args: Record<string, unknown>): Promise<Uint8Array> {
  return bytesFromWire(await invoke(cmd, args), cmd);
}

// [bytes, total page count] -> { bytes, totalPages }
async function callBytesWithCount(cmd: string, args: Record<string, unknown>): Promise<PdfBytesWithCount> {
  const answer = await invoke(cmd, args);
  if (!Array.isArray(answer) || answer.length !== 2 || typeof answer[1] !== 'number') {
    throw `Unexpected answer from command \`${cmd}\`: expected [bytes, page count]`;
  }
  return { bytes: bytesFromWire(answer[0], cmd), totalPages: answer[1] };
}

export const backendApi: BackendApi = {
  readPdfBytes: (path) => callBytes('read_pdf_bytes', { path }),
  saveBase64File: (outputPath, dataUrl) => invoke('save_base64_file', { outputPath, dataUrl }),
  createBlankPdf: (outputPath) => invoke('create_blank_pdf', { outputPath }),
  getPdfInfo: (path) => invoke('get_pdf_info', { path }),
  updateMetadata: (inputPath, outputPath, metadata) =>
    invoke('update_pdf_metadata', { inputPath, outputPath, metadata }),
  extractText: (path) => invoke('extract_pdf_text', { path }),
  saveTextFile: (outputPath, content) => invoke('save_text_file', { outputPath, content }),
  removeTempFile: (path) => invoke('remove_temp_file', { path }),

  mergePdfs: (inputPaths, outputPath) => invoke('merge_pdfs', { inputPaths, outputPath }),
  combineAnyFilesToPdf: (inputPaths, outputPath) => invoke('combine_any_files_to_pdf', { inputPaths, outputPath }),
  splitPdf: (inputPath, outputDir, mode, rangeOrStep, fileName) =>
    invoke('split_pdf', { inputPath, outputDir, mode, rangeOrStep, ...(fileName ? { fileName } : {}) }),
  rotatePages: (inputPath, outputPath, pageNumbers, degrees) =>
    invoke('rotate_pages', { inputPath, outputPath, pageNumbers, degrees }),
  deletePages: (inputPath, outputPath, pageNumbers) => invoke('delete_pages', { inputPath, outputPath, pageNumbers }),
  reorderOrExtractPages: (inputPath, outputPath, pageOrder) =>
    invoke('reorder_or_extract_pages', { inputPath, outputPath, pageOrder }),
  insertBlankPage: (inputPath, outputPath, afterPage) =>
    invoke('insert_blank_page', { inputPath, outputPath, afterPage }),
  applyAnnotations: (inputPath, outputPath, annotations) =>
    invoke('apply_annotations', { inputPath, outputPath, annotations }),
  compressPdf: (inputPath, outputPath) => invoke('compress_pdf', { inputPath, outputPath }),
  addWatermark: (inputPath, outputPath, options) => invoke('add_watermark', { inputPath, outputPath, options }),
  addHeaderFooter: (inputPath, outputPath, options) =>
    invoke('add_header_footer', { inputPath, outputPath, options }),
  cropPages: (inputPath, outputPath, marginLeft, marginRight, marginTop, marginBottom, pageRange) =>
    invoke('crop_pages', {
      inputPath,
      outputPath,
      marginLeft,
      marginRight,
      marginTop,
      marginBottom,
      // The back end reads null as "every page".
      pageRange: pageRange ? pageRange : null,
    }),
  decryptPdf: (inputPath, outputPath, password) => invoke('decrypt_pdf', { inputPath, outputPath, password }),
  encryptPdf: (inputPath, outputPath, options) => invoke('encrypt_pdf', { inputPath, outputPath, options }),
  imagesToPdf: (imagePaths, outputPath) => invoke('images_to_pdf', { imagePaths, outputPath }),

  exportToText: (inputPath, outputPath, asMarkdown) =>
    invoke('export_pdf_to_text', { inputPath, outputPath, asMarkdown }),
  exportToDocx: (inputPath, outputPath) => invoke('export_pdf_to_docx', { inputPath, outputPath }),
  exportToCsv: (inputPath, outputPath) => invoke('export_pdf_to_csv', { inputPath, outputPath }),
  saveTextAsDocx: (pages, outputPath) => invoke('save_text_as_docx', { pages, outputPath }),
  savePagesAsPptx: (pages, outputPath) => invoke('save_pages_as_pptx', { pages, outputPath }),
  saveRichPagesAsDocx: (pages, outputPath) => invoke('save_rich_pages_as_docx', { pages, outputPath }),
  saveRichPagesAsPptx: (pages, outputPath) => invoke('save_rich_pages_as_pptx', { pages, outputPath }),
  convertPdfBytesToDocxNative: (pdfBytes, outputPath) =>
    invoke('convert_pdf_bytes_to_docx_native', { pdfBytes, outputPath }),
  saveStructuredDocx: (pages, outputPath) => invoke('save_structured_docx', { input: { pages }, outputPath }),
  saveStructuredXlsx: (sheets, outputPath) => invoke('save_structured_xlsx', { sheets, outputPath }),
  saveStructuredPptx: (slides, outputPath) => invoke('save_structured_pptx', { slides, outputPath }),
  saveImagesAsZip: (entries, outputPath) => invoke('save_images_as_zip', { entries, outputPath }),

  createOcrPdfMem: (pages) => callBytes('create_ocr_pdf_mem', { pages }),
  windowsNativeOcr: (pngDataUrl) => invoke('windows_native_ocr', { pngDataUrl }),
  windowsNativeOcrBoxes: (pngDataUrl) => invoke('windows_native_ocr_boxes', { pngDataUrl }),
  embedOcrTextLayerMem: (pdfBytes, pageBoxes) =>
    callBytes('embed_ocr_text_layer_mem', { pdfBytes, pageBoxes }),
  jpegPagesToPdf: (jpegDataUrls, outputPath) => invoke('jpeg_pages_to_pdf', { jpegDataUrls, outputPath }),
  jpegPagesToPdfMem: (jpegDataUrls) => callBytes('jpeg_pages_to_pdf_mem', { jpegDataUrls }),

  reorderPagesMem: (pdfBytes, pageOrder) =>
    callBytes('reorder_pages_mem', { pdfBytes, pageOrder }),
  rotatePagesMem: (pdfBytes, pageNumbers, degrees) =>
    callBytes('rotate_pages_mem', { pdfBytes, pageNumbers, degrees }),
  deletePagesMem: (pdfBytes, pageNumbers) =>
    callBytes('delete_pages_mem', { pdfBytes, pageNumbers }),
  insertBlankPageMem: (pdfBytes, afterPage) =>
    callBytes('insert_blank_page_mem', { pdfBytes, afterPage }),
  insertPdfPagesMem: (pdfBytes, insertPdfPath, afterPage) =>
    callBytesWithCount('insert_pdf_pages_mem', { pdfBytes, insertPdfPath, afterPage }),
  copyPageBetweenPdfsMem: (sourcePdfBytes, pageNum, targetPdfBytes) =>
    callBytesWithCount('copy_page_between_pdfs_mem', {
      sourcePdfBytes,
      pageNum,
      targetPdfBytes,
    }),

  saveWorkingPdf: (pdfBytes, annotations, outputPath) =>
    callBytes('save_working_pdf', { pdfBytes, annotations, outputPath }),
  applyAnnotationsMem: (pdfBytes, annotations) =>
    callBytes('apply_annotations_mem', { pdfBytes, annotations }),
  prepareWorkingPdfTemp: (pdfBytes, annotations) =>
    invoke('prepare_working_pdf_temp', { pdfBytes, annotations }),
};
