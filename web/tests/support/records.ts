import type { PdfInfoResult } from '../../src/backend/records';

/** Document information as `get_pdf_info` answers it, for a file at `path`. */
export function pdfInfo(path: string, pageCount: number, fileSize = 1000): PdfInfoResult {
  return {
    path,
    fileName: path.slice(path.lastIndexOf('/') + 1),
    fileSize,
    pageCount,
    pdfVersion: '1.7',
    isEncrypted: false,
    title: '',
    author: '',
    subject: '',
    keywords: '',
    creator: '',
    producer: '',
    pageDimensions: [],
  };
}
