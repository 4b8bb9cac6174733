// The records the page sends to the back end and reads from its answers, as
// the back end's JSON readers and writers define them. Keys are camelCase.
// Fractions are of the page as displayed (its own rotation applied), measured
// from the top-left corner.

export type AnnotationKind =
  | 'text'
  | 'note'
  | 'textfield'
  | 'stamp'
  | 'checkmark'
  | 'cross'
  | 'checkbox'
  | 'date'
  | 'signature'
  | 'image'
  | 'ink'
  | 'highlight'
  | 'underline'
  | 'strikethrough'
  | 'rect'
  | 'ellipse'
  | 'redact';

/** One point of an ink line, as fractions of the whole page. */
export interface AnnotationPoint {
  x: number;
  y: number;
}

/** One mark to draw into a page when the document is saved. */
export interface AnnotationItem {
  id: string;
  /** 1-based page number. */
  page: number;
  kind: AnnotationKind;
  x: number;
  y: number;
  width: number;
  height: number;
  /** "#RRGGBB". */
  color: string;
  opacity?: number | null;
  strokeWidth?: number | null;
  text?: string | null;
  /** Points. */
  fontSize?: number | null;
  fontFamily?: string | null;
  bold?: boolean | null;
  italic?: boolean | null;
  underline?: boolean | null;
  opaqueBg?: boolean | null;
  bgColor?: string | null;
  /** The page text an edit replaces, and its box. */
  originalText?: string | null;
  origX?: number | null;
  origY?: number | null;
  origWidth?: number | null;
  origHeight?: number | null;
  textAlign?: string | null;
  /** Degrees. */
  rotation?: number | null;
  points?: AnnotationPoint[] | null;
  /** An image data URL (signatures and pictures). */
  imageData?: string | null;
}

export interface WatermarkOptions {
  text: string;
  fontSize: number;
  opacity: number;
  angleDeg: number;
  color: string;
  /** Blank or absent: every page. */
  pageRange?: string | null;
}

export interface HeaderFooterOptions {
  headerLeft: string;
  headerCenter: string;
  headerRight: string;
  footerLeft: string;
  footerCenter: string;
  footerRight: string;
  includePageNumbers: boolean;
  fontSize: number;
}

export interface EncryptOptions {
  userPassword: string;
  ownerPassword: string;
  allowPrint: boolean;
  allowCopy: boolean;
  allowModify: boolean;
}

export interface UpdateMetadataInput {
  title: string;
  author: string;
  subject: string;
  keywords: string;
}

/** One recognised line; the box is in fractions of the page image, y from the top. */
export interface OcrLineBox {
  text: string;
  x: number;
  y: number;
  width: number;
  height: number;
}

/** The lines of one page for the invisible text layer: [page number, lines]. */
export type OcrPageBoxes = [number, OcrLineBox[]];

export interface ZipImageEntry {
  fileName: string;
  /** PNG or JPEG data URL. */
  dataUrl: string;
}

export interface ExportPagePayload {
  text: string;
  imageDataUrl?: string | null;
  widthPx?: number | null;
  heightPx?: number | null;
}

export interface DocxTextRun {
  text: string;
  fontFamily?: string | null;
  fontSize?: number | null;
  bold?: boolean | null;
  italic?: boolean | null;
  color?: string | null;
}

export interface DocxHeadingBlock {
  kind: 'heading';
  level: number;
  text: string;
  fontSize?: number | null;
  fontFamily?: string | null;
  align?: string | null;
}

export interface DocxParagraphBlock {
  kind: 'paragraph';
  runs: DocxTextRun[];
  align?: 'left' | 'center' | 'right' | 'both' | null;
  spaceAfterPt?: number | null;
  indentPt?: number | null;
  isBullet?: boolean | null;
}

export interface DocxTableBlock {
  kind: 'table';
  rows: string[][];
  colWidthsPct?: number[] | null;
  hasHeader?: boolean | null;
}

export interface DocxImageBlock {
  kind: 'image';
  jpegDataUrl: string;
  widthPt: number;
  heightPt: number;
}

export type DocxBlock = DocxHeadingBlock | DocxParagraphBlock | DocxTableBlock | DocxImageBlock;

export interface DocxPageInput {
  widthPt: number;
  heightPt: number;
  blocks: DocxBlock[];
}

export interface StructuredDocxInput {
  pages: DocxPageInput[];
}

export interface XlsxSheetInput {
  name: string;
  rows: string[][];
}

export interface PptxSlideInput {
  widthPt: number;
  heightPt: number;
  jpegDataUrl?: string | null;
  title?: string | null;
  bodyLines?: string[];
}

/** The answer of `get_pdf_info`. */
export interface PdfInfoResult {
  path: string;
  fileName: string;
  fileSize: number;
  pageCount: number;
  pdfVersion: string;
  isEncrypted: boolean;
  title: string;
  author: string;
  subject: string;
  keywords: string;
  creator: string;
  producer: string;
  /** [width, height] in points per page, rotation ignored; null where not finite. */
  pageDimensions: Array<[number | null, number | null]>;
}

/** The answer of `compress_pdf`. */
export interface CompressResult {
  originalSize: number;
  compressedSize: number;
  savedPercent: number | null;
  outputPath: string;
}

/** The answer of `check_app_update`. */
export interface UpdateCheckResult {
  online: boolean;
  hasUpdate: boolean;
  currentVersion: string;
  latestVersion: string | null;
  releaseDate: string | null;
  notes: string | null;
  exeUrl: string | null;
  zipUrl: string | null;
  exeSize: number | null;
  zipSize: number | null;
}

/** A whole document with its page count, from the commands that answer both. */
export interface PdfBytesWithCount {
  bytes: Uint8Array;
  totalPages: number;
}
