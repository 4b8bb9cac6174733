// Focus inside an open dialog, handled once for every frame: the dialog takes
// the focus when it opens, Tab cycles within it, Escape stops there, and the
// focus goes back where it was when the dialog closes.
import { useEffect } from 'react';
import type { KeyboardEvent as ReactKeyboardEvent, RefObject } from 'react';

const FOCUSABLE = [
  'a[href]',
  'button:not([disabled])',
  'input:not([disabled]):not([type="hidden"])',
  'select:not([disabled])',
  'textarea:not([disabled])',
  '[tabindex]:not([tabindex="-1"])',
].join(',');

/** The controls of a panel that Tab reaches, in document order. */
export function focusableIn(panel: HTMLElement): HTMLElement[] {
  return Array.from(panel.querySelectorAll<HTMLElement>(FOCUSABLE)).filter((el) => !el.hidden);
}

/**
 * Where Tab (or Shift+Tab) goes from the control at `current` among `count`
 * controls: around the ends, and to the first (or last) one when the focus is
 * on none of them. -1 when there is nothing to focus.
 */
export function nextFocusIndex(count: number, current: number, backwards: boolean): number {
  if (count === 0) return -1;
  if (current < 0) return backwards ? count - 1 : 0;
  return backwards ? (current - 1 + count) % count : (current + 1) % count;
}

/**
 * Moves the focus into the panel while it is shown: to the first field of the
 * body (the close button is first only when there is nothing else), and back to
 * the element that had it before, once the panel is gone.
 */
export function useDialogFocus(panelRef: RefObject<HTMLElement>): void {
  useEffect(() => {
    const panel = panelRef.current;
    if (!panel) return;
    const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const body = panel.querySelector<HTMLElement>('[data-dialog-body]');
    const target = (body && focusableIn(body)[0]) ?? focusableIn(panel)[0] ?? panel;
    target.focus({ preventScroll: true });
    return () => {
      // Unless the user has put the focus somewhere else meanwhile.
      const now = document.activeElement;
      const untouched = now === null || now === document.body || panel.contains(now);
      if (before && before.isConnected && untouched) before.focus({ preventScroll: true });
    };
  }, [panelRef]);
}

/**
 * Key handling of the panel. Tab stays inside it. Escape closes no dialog of
 * this application, but it must not reach the page beneath either (the viewer
 * would drop a selection or end a text edit behind the dialog), so it stops
 * here. Other keys pass on: the application's shortcuts still work.
 */
export function handleDialogKeyDown(event: ReactKeyboardEvent<HTMLElement>): void {
  if (event.key === 'Escape') {
    event.stopPropagation();
    event.preventDefault();
    return;
  }
  if (event.key !== 'Tab') return;
  const panel = event.currentTarget;
  const controls = focusableIn(panel);
  const current = controls.indexOf(document.activeElement as HTMLElement);
  const next = nextFocusIndex(controls.length, current, event.shiftKey);
  event.preventDefault();
  (next < 0 ? panel : controls[next]).focus();
}
