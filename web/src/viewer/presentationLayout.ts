// The presentation's page size, zoom steps and page turns by pointer.

/** Room kept free around the page on every side, in CSS pixels (24 each side). */
export const PRESENTATION_MARGIN = 48;
export const PRESENTATION_ZOOM_MIN = 0.5;
export const PRESENTATION_ZOOM_MAX = 2.5;
export const PRESENTATION_ZOOM_STEP = 0.15;
export const HUD_HIDE_DELAY_MS = 2600;
export const WHEEL_PAGE_INTERVAL_MS = 220;

/** The scale that fits a page of w x h points into the window, times the zoom (1 = fit). */
export function presentationScale(pageWidth: number, pageHeight: number, windowWidth: number, windowHeight: number, zoom: number): number {
  const roomWidth = Math.max(320, windowWidth - PRESENTATION_MARGIN);
  const roomHeight = Math.max(240, windowHeight - PRESENTATION_MARGIN);
  return Math.min(roomWidth / pageWidth, roomHeight / pageHeight) * zoom;
}

/** One zoom step in or out (direction +1 or -1), clamped and rounded to two decimals. */
export function stepPresentationZoom(zoom: number, direction: 1 | -1): number {
  const next = zoom + direction * PRESENTATION_ZOOM_STEP;
  const clamped = Math.min(PRESENTATION_ZOOM_MAX, Math.max(PRESENTATION_ZOOM_MIN, next));
  return Math.round(clamped * 100) / 100;
}

/** A click in the left quarter of the window goes back, anywhere else forward. */
export function clickTurn(clientX: number, windowWidth: number): -1 | 1 {
  return clientX < windowWidth * 0.25 ? -1 : 1;
}

/** Wheel page turns, at most one per interval; a zero delta is accepted but turns nothing. */
export function wheelTurn(deltaY: number, now: number, lastAccepted: number): { turn: -1 | 0 | 1; accepted: boolean } {
  if (now - lastAccepted < WHEEL_PAGE_INTERVAL_MS) return { turn: 0, accepted: false };
  return { turn: deltaY > 0 ? 1 : deltaY < 0 ? -1 : 0, accepted: true };
}

export type PresentationKeyAction =
  | { type: 'exit' }
  | { type: 'page'; to: 'next' | 'previous' | 'first' | 'last' }
  | { type: 'zoom'; to: 'in' | 'out' | 'fit' };

export function presentationKey(key: string): PresentationKeyAction | null {
  switch (key) {
    case 'Escape':
    case 'F11':
      return { type: 'exit' };
    case 'ArrowRight':
    case 'ArrowDown':
    case ' ':
    case 'Spacebar':
    case 'PageDown':
      return { type: 'page', to: 'next' };
    case 'ArrowLeft':
    case 'ArrowUp':
    case 'PageUp':
    case 'Backspace':
      return { type: 'page', to: 'previous' };
    case 'Home':
      return { type: 'page', to: 'first' };
    case 'End':
      return { type: 'page', to: 'last' };
    case '+':
    case '=':
      return { type: 'zoom', to: 'in' };
    case '-':
      return { type: 'zoom', to: 'out' };
    case '0':
      return { type: 'zoom', to: 'fit' };
    default:
      return null;
  }
}

export function turnedPage(current: number, count: number, to: 'next' | 'previous' | 'first' | 'last'): number {
  switch (to) {
    case 'next':
      return Math.min(count, current + 1);
    case 'previous':
      return Math.max(1, current - 1);
    case 'first':
      return 1;
    default:
      return Math.max(1, count);
  }
}
