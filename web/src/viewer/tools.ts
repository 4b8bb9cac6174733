// The marking tools: what a press, a rectangle drag or an ink stroke of each
// tool adds to the page. Boxes are clamped at the left and top edges only, so
// a mark placed near the right or bottom edge may reach past the page.
import type { AnnotationItem, AnnotationKind, AnnotationPoint } from '../backend/records';
import type { ToolId } from '../state/types';
import type { Point } from './pageGeometry';

/** Tools whose gesture is a rectangle dragged open on the page. */
export const RECTANGLE_TOOLS: readonly string[] = ['highlight', 'underline', 'strikethrough', 'rect', 'ellipse', 'redact'];

/** Tools that add their mark with one press. */
export const PRESS_TOOLS: readonly string[] = ['stamp', 'checkmark', 'cross', 'checkbox', 'date', 'signature', 'image'];

const isYellow = (color: string) => color.toUpperCase() === '#FFEB3B';

/** Highlighter yellow is unreadable as text: text takes near-black instead. */
export function textColorFor(toolColor: string): string {
  return isYellow(toolColor) ? '#111827' : toolColor;
}

export function stampColorFor(toolColor: string): string {
  return isYellow(toolColor) ? '#DC2626' : toolColor;
}

/** The user's own calendar date, YYYY-MM-DD. */
export function localDateText(now: Date): string {
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
}

export interface ToolContext {
  page: number;
  toolColor: string;
  strokeWidth: number;
  activeStamp: string;
  activeSignatureData: string | null;
  pendingImageData: string | null;
  now: Date;
  newId: () => string;
}

/** What a press with a one-press tool does. */
export type PressOutcome =
  | { type: 'add'; annotation: AnnotationItem; select: boolean; nextTool: ToolId | null; clearPendingImage: boolean }
  | { type: 'openSignaturePad' }
  | { type: 'needImage' };

export function pressTool(tool: string, p: Point, ctx: ToolContext): PressOutcome | null {
  const base = { id: ctx.newId(), page: ctx.page };
  const small = { x: Math.max(0, p.x - 0.015), y: Math.max(0, p.y - 0.015), width: 0.03, height: 0.025 };
  const add = (annotation: AnnotationItem, select = false, nextTool: ToolId | null = null, clearPendingImage = false) =>
    ({ type: 'add', annotation, select, nextTool, clearPendingImage }) as const;
  switch (tool) {
    case 'stamp':
      return add(
        {
          ...base, kind: 'stamp', x: Math.max(0, p.x - 0.1), y: Math.max(0, p.y - 0.03), width: 0.22, height: 0.06,
          color: stampColorFor(ctx.toolColor), text: ctx.activeStamp, fontSize: 18,
        },
        true,
        'select',
      );
    case 'checkmark':
    case 'cross':
      return add({ ...base, kind: tool, ...small, color: ctx.toolColor, strokeWidth: 2.5 });
    case 'checkbox':
      return add({ ...base, kind: 'checkbox', ...small, color: ctx.toolColor, text: '1' });
    case 'date':
      return add({
        ...base, kind: 'date', x: p.x, y: Math.max(0, p.y - 0.015), width: 0.16, height: 0.035,
        color: ctx.toolColor, text: localDateText(ctx.now), fontSize: 12,
      });
    case 'signature':
      if (!ctx.activeSignatureData) return { type: 'openSignaturePad' };
      return add(
        {
          ...base, kind: 'signature', x: Math.max(0, p.x - 0.12), y: Math.max(0, p.y - 0.04), width: 0.24, height: 0.09,
          color: '#111827', imageData: ctx.activeSignatureData,
        },
        true,
        'select',
      );
    case 'image':
      if (!ctx.pendingImageData) return { type: 'needImage' };
      return add(
        {
          ...base, kind: 'image', x: Math.max(0, p.x - 0.15), y: Math.max(0, p.y - 0.1), width: 0.3, height: 0.22,
          color: '#000000', imageData: ctx.pendingImageData,
        },
        true,
        'select',
        true,
      );
    default:
      return null;
  }
}

/** The rectangle between two points. */
export function spannedBox(a: Point, b: Point) {
  return { x: Math.min(a.x, b.x), y: Math.min(a.y, b.y), width: Math.abs(a.x - b.x), height: Math.abs(a.y - b.y) };
}

// A white highlight is the whiteout: see-through white would leave the text
// under it readable as grey.
const isWhiteout = (color: string) => color.toUpperCase() === '#FFFFFF';

/** The mark a finished rectangle drag adds; null for a drag too small to mean anything. */
export function rectangleDragAnnotation(tool: string, start: Point, end: Point, ctx: ToolContext): AnnotationItem | null {
  const box = spannedBox(start, end);
  if (box.width <= 0.008 && box.height <= 0.008) return null;
  return {
    id: ctx.newId(),
    page: ctx.page,
    kind: tool as AnnotationKind,
    x: box.x,
    y: box.y,
    width: Math.max(0.01, box.width),
    height: Math.max(0.01, box.height),
    color: ctx.toolColor,
    opacity: tool === 'highlight' && !isWhiteout(ctx.toolColor) ? 0.35 : 1,
    strokeWidth: ctx.strokeWidth,
  };
}

/** The mark a finished ink stroke adds; null for a stroke of fewer than two points. */
export function inkAnnotation(points: readonly AnnotationPoint[], ctx: ToolContext): AnnotationItem | null {
  if (points.length < 2) return null;
  // A loop, not spread arguments: a long stroke would overflow the call.
  let x = Infinity, y = Infinity, right = -Infinity, bottom = -Infinity;
  for (const p of points) {
    x = Math.min(x, p.x);
    y = Math.min(y, p.y);
    right = Math.max(right, p.x);
    bottom = Math.max(bottom, p.y);
  }
  return {
    id: ctx.newId(),
    page: ctx.page,
    kind: 'ink',
    x,
    y,
    width: Math.max(0.01, right - x),
    height: Math.max(0.01, bottom - y),
    color: ctx.toolColor,
    strokeWidth: ctx.strokeWidth,
    points: points.map((p) => ({ x: p.x, y: p.y })),
  };
}

export type PageCursor = 'grab' | 'default' | 'text' | 'crosshair';

export function cursorForTool(tool: string): PageCursor {
  if (tool === 'hand') return 'grab';
  if (tool === 'select') return 'default';
  if (tool === 'text' || tool === 'textfield') return 'text';
  return 'crosshair';
}
