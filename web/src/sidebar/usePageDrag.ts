// The pointer side of a page drag, shared by the sidebar's Pages view and the
// side-by-side pane's page list: the press, the threshold, the targets found
// by their markers, the store's drop hints, and the drop.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { MouseEvent as ReactMouseEvent } from 'react';
import { appStore } from '../state/store';
import type { AreaTarget, Box, DragFeedback, DropOption, ThumbTarget } from './pageDrag';
import { copyKeyHeld, dragHasStarted, dropOptionFor, findDropTarget, orderAfterDrop, ownTargetPage } from './pageDrag';

export interface PageDragOptions {
  /** The document whose pages are dragged; null while there is none. */
  tabId: string | null;
  pageCount: number;
  /** Pixels an own entry's box is widened by to the left and right. */
  ownPadX: number;
  /** A press that never became a drag. */
  onClick(page: number): void;
  onDropOwn(order: number[], target: number): void;
  onDropOther(page: number, targetTabId: string, option: DropOption | null): void;
}

export interface PageDragState extends DragFeedback {
  pointer: { x: number; y: number };
}

interface Press {
  page: number;
  x: number;
  y: number;
  started: boolean;
}

const boxOf = (element: Element): Box => {
  const r = element.getBoundingClientRect();
  return { left: r.left, top: r.top, width: r.width, height: r.height };
};

function pageOf(element: Element): number | null {
  const page = Number.parseInt(element.getAttribute('data-thumb-page') ?? '', 10);
  return Number.isFinite(page) ? page : null;
}

/** The other documents' thumbnails and areas on screen, read from their markers. */
function targetsOnScreen(): { thumbs: ThumbTarget[]; areas: AreaTarget[] } {
  const thumbs = [...document.querySelectorAll('[data-thumb-tab-id]')].map((el) => ({
    tabId: el.getAttribute('data-thumb-tab-id') ?? '',
    name: el.getAttribute('data-thumb-tab-name'),
    page: pageOf(el),
    box: boxOf(el),
  }));
  const areas = [...document.querySelectorAll('[data-tab-id]')].map((el) => ({
    tabId: el.getAttribute('data-tab-id') ?? '',
    name: el.getAttribute('data-tab-name'),
    box: boxOf(el),
  }));
  return { thumbs, areas };
}

export function usePageDrag(options: PageDragOptions) {
  const optionsRef = useRef(options);
  optionsRef.current = options;
  const rootRef = useRef<HTMLDivElement>(null);
  const pressRef = useRef<Press | null>(null);
  const dragRef = useRef<PageDragState | null>(null);
  const [drag, setDrag] = useState<PageDragState | null>(null);

  const publish = (next: PageDragState | null) => {
    dragRef.current = next;
    setDrag(next);
  };

  const onPress = useCallback((page: number, e: ReactMouseEvent) => {
    if (e.button !== 0) return;
    e.preventDefault();
    pressRef.current = { page, x: e.clientX, y: e.clientY, started: false };
  }, []);

  const enabled = options.tabId !== null;
  useEffect(() => {
    if (!enabled) return undefined;
    const store = () => appStore.getState();

    const onMove = (e: MouseEvent) => {
      const press = pressRef.current;
      const { tabId, pageCount, ownPadX } = optionsRef.current;
      if (!press || tabId === null) return;
      if (pageCount <= 1 && store().tabs.length <= 1) return;
      const pointer = { x: e.clientX, y: e.clientY };
      if (!press.started) {
        if (!dragHasStarted(press, pointer)) return;
        press.started = true;
      }
      const { thumbs, areas } = targetsOnScreen();
      const found = findDropTarget(pointer, thumbs, areas, tabId);
      if (store().hoveredDropTabId !== (found?.target.tabId ?? null)) store().setHoveredDropTabId(found?.target.tabId ?? null);
      const hint = found?.hint ?? null;
      const held = store().hoveredDropInsert;
      if (held?.tabId !== hint?.tabId || held?.page !== hint?.page || held?.position !== hint?.position) {
        store().setHoveredDropInsert(hint);
      }
      let ownTarget: number | null = null;
      if (!found && rootRef.current) {
        const entries = [...rootRef.current.querySelectorAll(`[data-thumb-tab-id="${CSS.escape(tabId)}"]`)]
          .map((el) => ({ page: pageOf(el) ?? 0, box: boxOf(el) }))
          .sort((a, b) => a.page - b.page);
        ownTarget = ownTargetPage(pointer, entries, ownPadX);
      }
      publish({ dragged: press.page, ownTarget, target: found?.target ?? null, copy: e.ctrlKey || e.metaKey, pointer });
    };

    const onKey = (e: KeyboardEvent) => {
      const current = dragRef.current;
      if (!pressRef.current?.started || !current) return;
      const copy = copyKeyHeld(e);
      if (copy !== current.copy) publish({ ...current, copy });
    };

    const onRelease = (e: MouseEvent) => {
      const press = pressRef.current;
      if (!press) return;
      const current = dragRef.current;
      const copy = e.ctrlKey || e.metaKey || (current?.copy ?? false);
      // Cleared before any handler runs, so a failing one leaves no drag feedback behind.
      pressRef.current = null;
      publish(null);
      store().setHoveredDropTabId(null);
      store().setHoveredDropInsert(null);
      const { pageCount, onClick, onDropOther, onDropOwn } = optionsRef.current;
      if (!press.started) {
        onClick(press.page);
        return;
      }
      if (current?.target) {
        onDropOther(press.page, current.target.tabId, dropOptionFor(current.target, copy));
        return;
      }
      if (current?.ownTarget != null) {
        const order = orderAfterDrop(pageCount, press.page, current.ownTarget, copy);
        if (order) onDropOwn(order, current.ownTarget);
      }
    };

    window.addEventListener('mousemove', onMove);
    window.addEventListener('mouseup', onRelease);
    window.addEventListener('keydown', onKey);
    window.addEventListener('keyup', onKey);
    return () => {
      window.removeEventListener('mousemove', onMove);
      window.removeEventListener('mouseup', onRelease);
      window.removeEventListener('keydown', onKey);
      window.removeEventListener('keyup', onKey);
    };
  }, [enabled]);

  return { rootRef, drag, onPress };
}
