// Window-wide input of the viewer: Ctrl+wheel zoom, and the keys that act on
// the selected mark (Escape, Delete, Backspace, the arrows).
import { useEffect } from 'react';
import { selectActiveTab } from '../state/selectors';
import { appStore } from '../state/store';
import { isArrowKey, nudged } from './boxGeometry';
import { deleteAnnotation, editingStore, endGesture, endInPlaceEditing, updateDuringGesture } from './editingSession';

export const WHEEL_ZOOM_STEP = 0.1;

export function useWheelZoom(): void {
  useEffect(() => {
    const onWheel = (event: WheelEvent) => {
      if (!event.ctrlKey && !event.metaKey) return;
      const state = appStore.getState();
      const tab = selectActiveTab(state);
      // The presentation zooms its own page.
      if (!tab || state.isFullScreen) return;
      event.preventDefault();
      appStore.getState().setZoom(tab.zoom + (event.deltaY < 0 ? WHEEL_ZOOM_STEP : -WHEEL_ZOOM_STEP));
    };
    window.addEventListener('wheel', onWheel, { passive: false });
    return () => window.removeEventListener('wheel', onWheel);
  }, []);
}

function typingInField(): boolean {
  const active = document.activeElement;
  return (
    active instanceof HTMLInputElement ||
    active instanceof HTMLTextAreaElement ||
    (active instanceof HTMLElement && active.isContentEditable)
  );
}

export function useMarkKeys(): void {
  useEffect(() => {
    // A held arrow key moves the mark on every repeat and is one undo step.
    let nudging = false;
    const endNudge = () => {
      if (!nudging) return;
      nudging = false;
      endGesture();
    };
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === 'Escape') {
        if (editingStore.getState().inPlace) {
          event.preventDefault();
          endInPlaceEditing();
        }
        return;
      }
      const state = appStore.getState();
      const id = state.selectedAnnotationId;
      const tab = selectActiveTab(state);
      if (typingInField() || !id || !tab || state.busyMessage !== null || state.isFullScreen) return;
      const mark = tab.annotations.find((a) => a.id === id);
      if (event.key === 'Delete' || event.key === 'Backspace') {
        event.preventDefault();
        deleteAnnotation(id);
        state.setSelectedAnnotationId(null);
        return;
      }
      if (isArrowKey(event.key) && mark) {
        event.preventDefault();
        const change = nudged(mark, event.key, event.shiftKey);
        if (!change) return;
        nudging = true;
        updateDuringGesture(id, change);
      }
    };
    const onKeyUp = (event: KeyboardEvent) => {
      if (isArrowKey(event.key)) endNudge();
    };
    window.addEventListener('keydown', onKeyDown);
    window.addEventListener('keyup', onKeyUp);
    window.addEventListener('blur', endNudge);
    return () => {
      endNudge();
      window.removeEventListener('keydown', onKeyDown);
      window.removeEventListener('keyup', onKeyUp);
      window.removeEventListener('blur', endNudge);
    };
  }, []);
}
