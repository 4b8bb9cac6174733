// Moving, resizing and nudging a mark's box, in page fractions.
import { clamp, type Box, type Point } from './pageGeometry';

export interface MoveDrag {
  id: string;
  startX: number;
  startY: number;
  origX: number;
  origY: number;
}

export type ResizeHandle = 'nw' | 'n' | 'ne' | 'e' | 'se' | 's' | 'sw' | 'w';
export const RESIZE_HANDLES: readonly ResizeHandle[] = ['nw', 'n', 'ne', 'e', 'se', 's', 'sw', 'w'];

export interface ResizeDrag {
  id: string;
  handle: ResizeHandle;
  startX: number;
  startY: number;
  origX: number;
  origY: number;
  origW: number;
  origH: number;
}

export const MIN_RESIZE_WIDTH = 0.05;
export const MIN_RESIZE_HEIGHT = 0.02;

/** A dragged box keeps its top-left corner on the page, at most 0.95 in. */
export function movedPosition(drag: MoveDrag, pointer: Point): Point {
  return {
    x: clamp(drag.origX + pointer.x - drag.startX, 0, 0.95),
    y: clamp(drag.origY + pointer.y - drag.startY, 0, 0.95),
  };
}

export function resizedBox(drag: ResizeDrag, pointer: Point): Box {
  const dx = pointer.x - drag.startX;
  const dy = pointer.y - drag.startY;
  let { origX: x, origY: y, origW: width, origH: height } = drag;
  if (drag.handle.includes('e')) width = Math.max(MIN_RESIZE_WIDTH, Math.min(1 - drag.origX, drag.origW + dx));
  if (drag.handle.includes('s')) height = Math.max(MIN_RESIZE_HEIGHT, Math.min(1 - drag.origY, drag.origH + dy));
  if (drag.handle.includes('w')) {
    const d = Math.min(drag.origW - MIN_RESIZE_WIDTH, Math.max(-drag.origX, dx));
    x = drag.origX + d;
    width = drag.origW - d;
  }
  if (drag.handle.includes('n')) {
    const d = Math.min(drag.origH - MIN_RESIZE_HEIGHT, Math.max(-drag.origY, dy));
    y = drag.origY + d;
    height = drag.origH - d;
  }
  return { x, y, width, height };
}

export const NUDGE_STEP = 0.0025;
export const NUDGE_STEP_LARGE = 0.01;

const ARROWS = ['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown'];
export const isArrowKey = (key: string) => ARROWS.includes(key);

/** The field an arrow key changes and its new value; null for any other key. */
export function nudged(position: Point, key: string, shift: boolean): Partial<Point> | null {
  const step = shift ? NUDGE_STEP_LARGE : NUDGE_STEP;
  switch (key) {
    case 'ArrowLeft':
      return { x: Math.max(0, position.x - step) };
    case 'ArrowRight':
      return { x: Math.min(0.96, position.x + step) };
    case 'ArrowUp':
      return { y: Math.max(0, position.y - step) };
    case 'ArrowDown':
      return { y: Math.min(0.96, position.y + step) };
    default:
      return null;
  }
}
