// The marks the text tool makes: one that retypes a block of the page's own
// text (covering the old text with the colour around it), or a new free text.
import type { AnnotationItem } from '../backend/records';
import type { Point } from './pageGeometry';
import type { TextBlock } from './textBlocks';

export function blockEditAnnotation(
  block: TextBlock,
  page: number,
  textColor: string,
  coverColor: string,
  id: string,
): AnnotationItem {
  return {
    id,
    page,
    kind: 'text',
    x: block.x,
    y: block.y,
    width: Math.max(block.width, 0.14),
    height: Math.max(block.height, 0.025),
    color: textColor,
    text: block.text,
    fontSize: block.fontSize,
    fontFamily: block.fontFamily,
    bold: block.bold,
    italic: block.italic,
    underline: false,
    opaqueBg: true,
    bgColor: coverColor,
    originalText: block.text,
    origX: block.x,
    origY: block.y,
    origWidth: block.width,
    origHeight: block.height,
    textAlign: 'left',
  };
}

export interface TextStyleSettings {
  fontSize: number;
  fontFamily: string;
  fontBold: boolean;
  fontItalic: boolean;
  fontUnderline: boolean;
  textAlign: string;
}

export function freeTextAnnotation(point: Point, page: number, textColor: string, style: TextStyleSettings, id: string): AnnotationItem {
  return {
    id,
    page,
    kind: 'text',
    x: point.x,
    y: point.y,
    width: Math.min(0.45, Math.max(0.22, 0.92 - point.x)),
    height: 0.036,
    color: textColor,
    text: '',
    fontSize: style.fontSize,
    fontFamily: style.fontFamily,
    bold: style.fontBold,
    italic: style.fontItalic,
    underline: style.fontUnderline,
    opaqueBg: false,
    textAlign: style.textAlign,
  };
}

/** A mark that retypes page text covers the old text's box for as long as it exists. */
export function hasCover(annotation: AnnotationItem): boolean {
  return (
    annotation.kind === 'text' &&
    annotation.origX != null &&
    annotation.origY != null &&
    annotation.origWidth != null &&
    annotation.origHeight != null
  );
}

/** An emptied retyping still hides the old text, but has no box to press. */
export function isHiddenReplacement(annotation: AnnotationItem): boolean {
  return annotation.kind === 'text' && annotation.originalText != null && !(annotation.text ?? '').trim();
}

/**
 * A retyping left exactly as it started changes nothing on the page, so it is
 * dropped instead of re-typesetting the block on save.
 */
export function isUntouchedBlockEdit(current: AnnotationItem, atStart: AnnotationItem): boolean {
  if (current.originalText == null || current.text !== current.originalText) return false;
  const keys = new Set([...Object.keys(current), ...Object.keys(atStart)]) as Set<keyof AnnotationItem>;
  for (const key of keys) {
    if (key === 'height') continue; // grown by the editing box to fit its text, not by the user
    if (JSON.stringify(current[key]) !== JSON.stringify(atStart[key])) return false;
  }
  return true;
}
