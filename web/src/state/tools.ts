// What choosing a tool or adding a mark does beyond setting the field.
import type { AnnotationKind } from '../backend/records';
import type { ToolId } from './types';

/** The colour a tool starts with; tools not listed keep the colour chosen before. */
export const TOOL_DEFAULT_COLORS: Partial<Record<ToolId, string>> = {
  highlight: '#FFEB3B',
  underline: '#2563EB',
  strikethrough: '#DC2626',
  ink: '#EF4444',
  rect: '#FF6B1A',
  ellipse: '#FF6B1A',
  text: '#111827',
  stamp: '#DC2626',
  redact: '#000000',
  checkmark: '#16A34A',
  cross: '#DC2626',
  checkbox: '#2563EB',
  date: '#111827',
  textfield: '#111827',
};

const FORMAT_TAB_TOOLS: ReadonlySet<ToolId> = new Set(['text', 'image', 'textfield', 'signature']);
const SELECTED_ON_ADD: ReadonlySet<AnnotationKind> = new Set(['text', 'image', 'signature', 'textfield', 'note']);

/** Tools whose settings live in the contextual Format tab. */
export function toolOpensFormatTab(tool: ToolId): boolean {
  return FORMAT_TAB_TOOLS.has(tool);
}

/** Marks the user goes on editing right away become the selection when added. */
export function kindSelectsOnAdd(kind: AnnotationKind): boolean {
  return SELECTED_ON_ADD.has(kind);
}
