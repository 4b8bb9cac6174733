// What a page drag asks for, worked out from where the pointer is: the pages'
// new order within a document, or the document (and the place in it) that the
// page goes to. The page edits themselves are the root's handlers.
import type { DropInsertHint } from '../state/types';

/** Where a page dropped on another document goes (see the root's page transfer). */
export interface DropOption {
  mode?: 'insert' | 'replace';
  page: number;
  copyOnly?: boolean;
}

/** Pixels the pointer moves before a press becomes a drag. */
export const PAGE_DRAG_THRESHOLD = 5;
/** The insert position that means "at the end"; the transfer clamps it. */
export const END_OF_DOCUMENT = 999999;
const TOP_ZONE = 0.22;
const BOTTOM_ZONE = 0.78;

export interface Point {
  x: number;
  y: number;
}

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

/** A thumbnail of another document, as its markers and box read. */
export interface ThumbTarget {
  tabId: string;
  name: string | null;
  page: number | null;
  box: Box;
}

/** A tab chip or a document area of another document. */
export interface AreaTarget {
  tabId: string;
  name: string | null;
  box: Box;
}

export interface DropTarget {
  tabId: string;
  name: string;
  option: DropOption | null;
}

/** What a key event says of the copy modifiers. */
export interface ModifierKeyEvent {
  type: string;
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
}

/**
 * Whether Ctrl or Meta is held once this key event has taken effect. The
 * flags of a key event may still describe the moment before it (WebKitGTK's
 * keyup of Control says Control is down), so for a modifier's own key the key
 * itself decides.
 */
export function copyKeyHeld(event: ModifierKeyEvent): boolean {
  const down = event.type === 'keydown';
  const ctrl = event.key === 'Control' ? down : event.ctrlKey;
  const meta = event.key === 'Meta' || event.key === 'OS' ? down : event.metaKey;
  return ctrl || meta;
}

export function dragHasStarted(press: Point, pointer: Point): boolean {
  return Math.hypot(pointer.x - press.x, pointer.y - press.y) > PAGE_DRAG_THRESHOLD;
}

function inside(p: Point, box: Box, padX: number, padY: number): boolean {
  return (
    p.x >= box.left - padX && p.x <= box.left + box.width + padX && p.y >= box.top - padY && p.y <= box.top + box.height + padY
  );
}

/** Top 22 % inserts before, bottom 22 % after, the middle replaces. */
export function dropZone(pointerY: number, box: Box): DropInsertHint['position'] {
  const r = (pointerY - box.top) / Math.max(1, box.height);
  if (r < TOP_ZONE) return 'before';
  if (r > BOTTOM_ZONE) return 'after';
  return 'replace';
}

/**
 * The other document under the pointer: first its thumbnails (which say where
 * in it), then its chips and areas (which append). The last match in document
 * order wins, as later elements are drawn on top.
 */
export function findDropTarget(
  pointer: Point,
  thumbs: readonly ThumbTarget[],
  areas: readonly AreaTarget[],
  ownTabId: string,
): { target: DropTarget; hint: DropInsertHint | null } | null {
  let found: { target: DropTarget; hint: DropInsertHint | null } | null = null;
  for (const thumb of thumbs) {
    if (thumb.tabId === ownTabId || !inside(pointer, thumb.box, 8, 6)) continue;
    const page = thumb.page ?? 1;
    const position = dropZone(pointer.y, thumb.box);
    const option: DropOption =
      position === 'replace'
        ? { mode: 'replace', page }
        : { mode: 'insert', page: position === 'before' ? page : page + 1 };
    found = { target: { tabId: thumb.tabId, name: thumb.name || 'Other tab', option }, hint: { tabId: thumb.tabId, page, position } };
  }
  if (found) return found;
  for (const area of areas) {
    if (area.tabId === ownTabId || !inside(pointer, area.box, 4, 6)) continue;
    found = { target: { tabId: area.tabId, name: area.name || 'Other tab', option: null }, hint: null };
  }
  return found;
}

/** The first of the document's own entries (in page order) whose widened box holds the pointer. */
export function ownTargetPage(pointer: Point, entries: readonly { page: number; box: Box }[], padX: number): number | null {
  for (const entry of entries) if (inside(pointer, entry.box, padX, 6)) return entry.page;
  return null;
}

const oneTo = (n: number) => Array.from({ length: n }, (_, i) => i + 1);

/**
 * The order after dropping page `dragged` on position `target` of a document of
 * `count` pages: a copy takes position `target`, a move ends there. Null when
 * the drop asks for nothing (the page onto itself without copying).
 */
export function orderAfterDrop(count: number, dragged: number, target: number, copy: boolean): number[] | null {
  const order = oneTo(count);
  if (copy) {
    order.splice(target - 1, 0, dragged);
    return order;
  }
  if (target === dragged) return null;
  order.splice(dragged - 1, 1);
  order.splice(target - 1, 0, dragged);
  return order;
}

/** The option a drop on another document is made with. */
export function dropOptionFor(target: DropTarget, copy: boolean): DropOption | null {
  if (target.option) return { ...target.option, copyOnly: copy };
  return copy ? { mode: 'insert', page: END_OF_DOCUMENT, copyOnly: true } : null;
}

/** The order with `page` once more, right after position `after`. */
export function orderWithCopyAfter(count: number, page: number, after: number): number[] {
  const order = oneTo(count);
  order.splice(after, 0, page);
  return order;
}

/** A copied page remembers the document it came from. */
export interface CopiedPage {
  tabId: string;
  page: number;
}

export type PasteAction =
  | { kind: 'reorder'; order: number[]; focus: number }
  | { kind: 'transfer'; sourceTabId: string; page: number; option: DropOption };

/**
 * What Paste on page `at` of the active document does: in the copied page's
 * own document a duplicate after `at`; in another one the copied page taken
 * from its own document, inserted after `at`. Null when there is nothing to
 * paste (nothing copied, its document closed, or its page gone).
 */
export function pasteAction(
  copied: CopiedPage | null,
  active: { id: string; numPages: number },
  openTabs: readonly { id: string; numPages: number }[],
  at: number,
): PasteAction | null {
  if (!copied) return null;
  const source = openTabs.find((tab) => tab.id === copied.tabId);
  if (!source || copied.page > source.numPages) return null;
  if (source.id === active.id) return { kind: 'reorder', order: orderWithCopyAfter(active.numPages, copied.page, at), focus: at + 1 };
  return { kind: 'transfer', sourceTabId: source.id, page: copied.page, option: { mode: 'insert', page: at + 1, copyOnly: true } };
}

export interface DragFeedback {
  dragged: number;
  ownTarget: number | null;
  target: DropTarget | null;
  copy: boolean;
}

export type LabelTone = 'replace' | 'insert' | 'own';

/** The label that follows the pointer while a sidebar thumbnail is dragged. */
export function sidebarDragLabel(drag: DragFeedback): { text: string; tone: LabelTone } {
  const { dragged, ownTarget, target, copy } = drag;
  if (target?.option?.mode === 'replace') {
    return { text: `${copy ? '+ Duplicate & Replace' : 'Replace'} Page ${target.option.page} in ${target.name}`, tone: 'replace' };
  }
  if (target) {
    const where = target.option ? ` (Position ${target.option.page})` : ' (End)';
    return { text: `${copy ? '+ Duplicate' : 'Insert'} Page ${dragged} → ${target.name}${where}`, tone: 'insert' };
  }
  const to = ownTarget !== null && (copy || ownTarget !== dragged) ? ` → Position ${ownTarget}` : '';
  return { text: `${copy ? '+ Duplicate' : 'Moving'} Page ${dragged}${to}`, tone: 'own' };
}

/** The label of a drag out of the side-by-side pane's page list. */
export function splitDragLabel(drag: DragFeedback): { text: string; tone: 'replace' | 'other' } {
  const { dragged, ownTarget, target, copy } = drag;
  if (target) {
    const { text, tone } = sidebarDragLabel(drag);
    return { text, tone: tone === 'replace' ? 'replace' : 'other' };
  }
  if (ownTarget !== null && (copy || ownTarget !== dragged)) {
    return { text: `${copy ? '+ Duplicate ' : ''}Page ${dragged} → Position ${ownTarget}`, tone: 'other' };
  }
  return {
    text: copy ? `+ Duplicate Page ${dragged} (hold Ctrl)` : `Drag Page ${dragged} to left pane / another tab`,
    tone: 'other',
  };
}
