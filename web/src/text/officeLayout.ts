// What a page's lines become in each Office format: Word blocks (tables,
// headings, paragraphs and list items), spreadsheet rows, slide texts.
import type { DocxBlock, DocxParagraphBlock, DocxTableBlock, DocxTextRun, PptxSlideInput } from '../backend/records';
import { BULLET_PATTERN, detectLineAlignment, spansToRuns } from './layoutLines';
import type { LayoutLine } from './layoutLines';

const round1 = (n: number) => Math.round(n * 10) / 10;

/** The index of the anchor nearest to x; the leftmost of two equally near. */
export function nearestAnchor(anchors: readonly number[], x: number): number {
  let best = 0;
  for (let k = 1; k < anchors.length; k++) {
    if (Math.abs(anchors[k] - x) < Math.abs(anchors[best] - x)) best = k;
  }
  return best;
}

/** One string per anchor; cells placed at their nearest anchor, two in one column joined by a space. */
function placeCells(line: LayoutLine, anchors: readonly number[]): string[] {
  const row = anchors.map(() => '');
  for (const cell of line.cells) {
    const k = nearestAnchor(anchors, cell.x);
    row[k] = row[k] ? `${row[k]} ${cell.text}` : cell.text;
  }
  return row;
}

/** The body text size: the median line size (the upper one of an even count). */
export function bodyFontSize(lines: readonly LayoutLine[]): number {
  const sizes = lines.map((l) => l.fontSize).sort((a, b) => a - b);
  return sizes[Math.floor(sizes.length * 0.5)] ?? 11;
}

/** The blocks of one analysed Word page. */
export function wordBlocks(lines: readonly LayoutLine[], pageWidth: number): DocxBlock[] {
  if (lines.length === 0) return [];
  const body = bodyFontSize(lines);
  const margin = Math.min(...lines.map((l) => l.xStart));
  const blocks: DocxBlock[] = [];
  let i = 0;
  while (i < lines.length) {
    const line = lines[i];
    if (line.cells.length >= 2) {
      let end = i + 1;
      while (
        end < lines.length &&
        lines[end].cells.length >= 2 &&
        lines[end].y - lines[end - 1].y <= 3 * Math.max(lines[end].fontSize, lines[end - 1].fontSize)
      ) {
        end++;
      }
      if (end - i >= 2) {
        blocks.push(tableBlock(lines.slice(i, end), pageWidth, margin));
        i = end;
        continue;
      }
    }
    const align = detectLineAlignment(line.xStart, line.xEnd, pageWidth, margin);
    const size = line.fontSize;
    if (line.plainText.length <= 120 && (size >= 1.24 * body || (size >= 1.1 * body && line.boldRatio >= 0.8))) {
      blocks.push({
        kind: 'heading',
        level: size >= 1.55 * body ? 1 : size >= 1.28 * body ? 2 : 3,
        text: line.plainText,
        fontSize: round1(size),
        fontFamily: line.spans[0]?.fontFamily || 'Calibri',
        align,
      });
      i++;
      continue;
    }
    let end = i + 1;
    while (end < lines.length && continuesParagraph(lines[end - 1], lines[end], line, pageWidth, margin)) end++;
    blocks.push(paragraphBlock(lines.slice(i, end), align, margin));
    i = end;
  }
  return blocks;
}

function continuesParagraph(last: LayoutLine, next: LayoutLine, first: LayoutLine, pageWidth: number, margin: number) {
  const step = next.y - last.y;
  return (
    Math.abs(next.fontSize - last.fontSize) <= 1.5 &&
    next.cells.length <= 1 &&
    step > 0 &&
    step <= 1.75 * Math.max(next.fontSize, last.fontSize) &&
    !BULLET_PATTERN.test(next.plainText) &&
    // A short line ends its paragraph.
    last.xEnd - last.xStart > 0.58 * (pageWidth - 2 * margin) &&
    Math.abs(next.xStart - first.xStart) <= 24
  );
}

function tableBlock(run: readonly LayoutLine[], pageWidth: number, margin: number): DocxTableBlock {
  const columns = Math.min(10, Math.max(...run.map((l) => l.cells.length)));
  const anchorLine = run.find((l) => l.cells.length === columns) ?? run[0];
  const anchors = anchorLine.cells.map((c) => c.x);
  const colWidthsPct = anchors.map((x, k) => {
    const next = k + 1 < anchors.length ? anchors[k + 1] : pageWidth - margin;
    return Math.max(8, ((next - x) / Math.max(100, pageWidth)) * 100);
  });
  return {
    kind: 'table',
    rows: run.map((line) => placeCells(line, anchors)),
    colWidthsPct,
    hasHeader: run[0].boldRatio >= 0.5 || run.length >= 3,
  };
}

function paragraphBlock(lines: readonly LayoutLine[], align: DocxParagraphBlock['align'], margin: number): DocxParagraphBlock {
  const runs: DocxTextRun[] = [];
  for (const line of lines) {
    const lineRuns = spansToRuns(line.spans);
    const last = runs[runs.length - 1];
    if (last && lineRuns.length > 0 && !last.text.endsWith(' ') && !lineRuns[0].text.startsWith(' ')) {
      runs[runs.length - 1] = { ...last, text: `${last.text} ` };
    }
    for (const run of lineRuns) {
      const previous = runs[runs.length - 1];
      if (
        previous &&
        previous.fontFamily === run.fontFamily &&
        previous.fontSize === run.fontSize &&
        previous.bold === run.bold &&
        previous.italic === run.italic
      ) {
        runs[runs.length - 1] = { ...previous, text: previous.text + run.text };
      } else {
        runs.push(run);
      }
    }
  }
  const first = lines[0];
  const isBullet = BULLET_PATTERN.test(first.plainText);
  const indent = Math.min(120, Math.max(0, first.xStart - margin));
  return {
    kind: 'paragraph',
    runs,
    align,
    spaceAfterPt: isBullet ? 3.5 : 6.5,
    indentPt: indent <= 14 ? 0 : indent,
    isBullet,
  };
}

export const BLANK_SHEET_ROW = '(Blank or image-only page)';

/** A page's rows for the spreadsheet: cells in columns found from every cell start of the page. */
export function sheetRows(lines: readonly LayoutLine[]): string[][] {
  if (lines.length === 0) return [[BLANK_SHEET_ROW]];
  const anchors: number[] = [];
  for (const x of lines.flatMap((l) => l.cells.map((c) => c.x)).sort((a, b) => a - b)) {
    if (anchors.length === 0 || x > anchors[anchors.length - 1] + 28) anchors.push(x);
  }
  return lines.map((line) => {
    if (anchors.length <= 1 || line.cells.length <= 1) return [line.plainText];
    const row = placeCells(line, anchors);
    while (row.length > 1 && row[row.length - 1] === '') row.pop();
    return row;
  });
}

export const SLIDE_BODY_LINES = 18;

/** The editable slides of one page: a title and at most 18 body lines each. */
export function editableSlides(
  lines: readonly LayoutLine[],
  page: number,
  widthPt: number,
  heightPt: number,
): PptxSlideInput[] {
  const texts = lines.map((l) => l.plainText).filter((t) => t !== '');
  const title = texts[0] ?? `Slide ${page}`;
  const body = texts.slice(1);
  const slides: PptxSlideInput[] = [];
  for (let start = 0; start === 0 || start < body.length; start += SLIDE_BODY_LINES) {
    slides.push({
      widthPt,
      heightPt,
      title: start === 0 ? title : `${title} (cont.)`,
      bodyLines: body.slice(start, start + SLIDE_BODY_LINES),
    });
  }
  return slides;
}
