import { act, type ReactElement } from 'react';
import { createRoot } from 'react-dom/client';
import { appStore } from '../../src/state/store';

// React's act() needs this flag outside its own test renderer.
(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

export function mount(element: ReactElement) {
  const container = document.createElement('div');
  document.body.appendChild(container);
  const root = createRoot(container);
  act(() => root.render(element));
  return {
    container,
    query: (selector: string) => container.querySelector(selector) as HTMLElement | null,
    /** Renders another element in the same root, as a re-render of the parent would. */
    show: (next: ReactElement) => act(() => root.render(next)),
    unmount: () => act(() => root.unmount()),
  };
}

/** Lets a frame be painted, then the tasks queued after it run, as on screen. */
export const afterFrame = () => act(() => new Promise<void>((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));

/** The page's store as it was first made; put back after each test. */
const initialState = appStore.getState();
export function resetAppStore() {
  appStore.setState(initialState, true);
}

/** Runs a store change or a DOM event inside act(). */
export function run(change: () => void) {
  act(change);
}

export function click(element: Element | null) {
  if (!element) throw new Error('nothing to click');
  act(() => {
    element.dispatchEvent(new MouseEvent('click', { bubbles: true }));
  });
}

export function pressKey(init: KeyboardEventInit, target: EventTarget = window): KeyboardEvent {
  const event = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init });
  act(() => {
    target.dispatchEvent(event);
  });
  return event;
}
