// The note and text-field editor: what opening it starts from and what
// committing it does to the page's marks.
import type { AnnotationItem } from '../backend/records';

export type EditorKind = 'note' | 'textfield';

export interface InlineEditorState {
  /** Absent for a new mark. */
  editingId?: string;
  x: number;
  y: number;
  width?: number;
  height?: number;
  fontSize: number;
  fontFamily: string;
  bold: boolean;
  italic: boolean;
  underline: boolean;
  color: string;
  opaqueBg: boolean;
  bgColor?: string | null;
  originalText?: string | null;
  kind: EditorKind;
  value: string;
}

export interface FontSettings {
  fontFamily: string;
  fontBold: boolean;
  fontItalic: boolean;
  fontUnderline: boolean;
}

export function newEditorState(kind: EditorKind, x: number, y: number, font: FontSettings, textColor: string): InlineEditorState {
  return {
    x,
    y,
    fontSize: 11,
    fontFamily: font.fontFamily,
    bold: font.fontBold,
    italic: font.fontItalic,
    underline: font.fontUnderline,
    color: kind === 'note' ? '#111827' : textColor,
    opaqueBg: false,
    kind,
    value: '',
  };
}

export function editorStateFor(annotation: AnnotationItem, storeFontSize: number): InlineEditorState {
  return {
    editingId: annotation.id,
    x: annotation.x,
    y: annotation.y,
    width: annotation.width,
    height: annotation.height,
    fontSize: annotation.fontSize ?? storeFontSize,
    fontFamily: annotation.fontFamily ?? 'Arial',
    bold: !!annotation.bold,
    italic: !!annotation.italic,
    underline: !!annotation.underline,
    color: annotation.color ?? '#111827',
    opaqueBg: annotation.opaqueBg ?? false,
    bgColor: annotation.bgColor,
    originalText: annotation.originalText,
    kind: annotation.kind === 'note' ? 'note' : 'textfield',
    value: annotation.text ?? '',
  };
}

export interface CommittedSize {
  text: string;
  width: number;
  height: number;
}

/** The typed text, trimmed, and the box it needs at the current zoom. */
export function committedSize(state: InlineEditorState, zoom: number, pageBoxHeight: number): CommittedSize {
  const text = state.value.trim();
  const lines = text.split(/\r?\n/);
  const longest = lines.reduce((most, line) => Math.max(most, line.length), 1);
  const lineHeight = pageBoxHeight > 0 ? (state.fontSize * 1.3 * zoom) / pageBoxHeight : 0.025;
  return {
    text,
    height: Math.max(state.height ?? 0.032, lines.length * lineHeight + 0.006),
    width: Math.max(state.width ?? 0.16, Math.min(0.92 - state.x, longest * 0.011 + 0.03)),
  };
}

export type EditorCommit =
  | { type: 'update'; id: string; patch: Partial<AnnotationItem> }
  | { type: 'remove'; id: string }
  | { type: 'add'; annotation: AnnotationItem }
  | { type: 'none' };

export function commitEditor(
  state: InlineEditorState,
  zoom: number,
  pageBoxHeight: number,
  page: number,
  newId: () => string,
): EditorCommit {
  const size = committedSize(state, zoom, pageBoxHeight);
  if (state.editingId) {
    if (!size.text) return { type: 'remove', id: state.editingId };
    return {
      type: 'update',
      id: state.editingId,
      patch: {
        text: size.text,
        color: state.color,
        fontSize: state.fontSize,
        fontFamily: state.fontFamily,
        bold: state.bold,
        italic: state.italic,
        underline: state.underline,
        width: size.width,
        height: size.height,
      },
    };
  }
  if (!size.text) return { type: 'none' };
  const base = { id: newId(), page, x: state.x, text: size.text };
  if (state.kind === 'note') {
    return { type: 'add', annotation: { ...base, kind: 'note', y: state.y, width: 0.22, height: 0.08, color: '#FACC15' } };
  }
  return {
    type: 'add',
    annotation: {
      ...base,
      kind: 'textfield',
      y: Math.max(0, state.y - 0.012),
      width: 0.26,
      height: 0.038,
      color: state.color,
      fontSize: 11,
    },
  };
}
