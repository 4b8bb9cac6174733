// One gesture, one undo step: held keys, typing in place and page blocks
// pressed and left alone, as the viewer records them in the store.
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { AnnotationItem } from '../../src/backend/records';
import { selectActiveTab } from '../../src/state/selectors';
import { appStore } from '../../src/state/store';
import {
  commitOpenEditor,
  editingStore,
  endInPlaceEditing,
  openEditor,
  setEditorValue,
  startInPlaceEditing,
} from '../../src/viewer/editingSession';
import { newEditorState } from '../../src/viewer/noteEditor';
import { blockEditAnnotation } from '../../src/viewer/textEditing';
import { useMarkKeys } from '../../src/viewer/viewerInput';
import { AnnotationOverlay } from '../../src/viewer/AnnotationOverlay';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const s = () => appStore.getState();
const tab = () => selectActiveTab(s())!;
const mark = (id: string, over: Partial<AnnotationItem> = {}): AnnotationItem => ({
  id, page: 1, kind: 'rect', x: 0.5, y: 0.5, width: 0.1, height: 0.1, color: '#FF6B1A', ...over,
});

function Keys() {
  useMarkKeys();
  return null;
}

let root: Root;
let host: HTMLElement;
beforeEach(() => {
  appStore.setState({ tabs: [], activeTabId: null, selectedAnnotationId: null, busyMessage: null, isFullScreen: false });
  editingStore.setState({ inPlace: null, editor: null, pageBox: { width: 600, height: 800 } });
  s().openTab('/docs/a.pdf', 'a.pdf', new Uint8Array([1, 2, 3]), null);
  host = document.createElement('div');
  document.body.appendChild(host);
  root = createRoot(host);
  act(() => root.render(<Keys />));
});
afterEach(() => {
  act(() => root.unmount());
  host.remove();
});

const key = (type: 'keydown' | 'keyup', k: string, over: KeyboardEventInit = {}) =>
  act(() => {
    window.dispatchEvent(new KeyboardEvent(type, { key: k, bubbles: true, cancelable: true, ...over }));
  });

describe('keys on the selected mark', () => {
  beforeEach(() => {
    s().addAnnotation(mark('m1'));
    s().setSelectedAnnotationId('m1');
  });

  it('records a held arrow key, repeats included, as one step', () => {
    const steps = tab().history.length;
    key('keydown', 'ArrowRight');
    for (let i = 0; i < 4; i++) key('keydown', 'ArrowRight', { repeat: true });
    expect(tab().history).toHaveLength(steps);
    key('keyup', 'ArrowRight');
    expect(tab().history).toHaveLength(steps + 1);
    expect(tab().annotations[0].x).toBeCloseTo(0.5 + 5 * 0.0025);
    s().undo();
    expect(tab().annotations[0].x).toBe(0.5);
  });

  it('keeps separate presses as separate steps', () => {
    const steps = tab().history.length;
    key('keydown', 'ArrowDown', { shiftKey: true });
    key('keyup', 'ArrowDown');
    key('keydown', 'ArrowDown', { shiftKey: true });
    key('keyup', 'ArrowDown');
    expect(tab().history).toHaveLength(steps + 2);
    expect(tab().annotations[0].y).toBeCloseTo(0.52);
  });

  it('does nothing while a command is busy, while typing, or in the presentation', () => {
    const before = tab();
    s().setBusy('Saving changes to PDF...');
    key('keydown', 'Delete');
    key('keydown', 'ArrowLeft');
    key('keyup', 'ArrowLeft');
    s().setBusy(null);
    s().setFullScreen(true);
    key('keydown', 'Backspace');
    s().setFullScreen(false);
    const field = document.createElement('input');
    document.body.appendChild(field);
    field.focus();
    key('keydown', 'Delete');
    field.remove();
    expect(tab()).toBe(before);
  });

  it('deletes the mark, but only empties a retyping of page text', () => {
    key('keydown', 'Delete');
    expect(tab().annotations).toEqual([]);
    expect(s().selectedAnnotationId).toBeNull();
    s().addAnnotation(mark('t1', { kind: 'text', text: 'New', originalText: 'Old', origX: 0.1, origY: 0.1, origWidth: 0.1, origHeight: 0.02 }));
    s().setSelectedAnnotationId('t1');
    key('keydown', 'Backspace');
    expect(tab().annotations).toMatchObject([{ id: 't1', text: '' }]);
    s().undo();
    expect(tab().annotations[0].text).toBe('New');
  });
});

describe('typing in place', () => {
  const block = { text: 'Alpha original words', x: 0.1, y: 0.2, width: 0.3, height: 0.02, fontSize: 14, fontFamily: 'Helvetica', bold: false, italic: false };

  function pressBlock(id = 'b1') {
    const annotation = blockEditAnnotation(block, 1, '#111827', '#ffffff', id);
    s().addAnnotationLive(annotation);
    startInPlaceEditing(id, annotation);
    return annotation;
  }

  it('drops a block left as it was: history and the unsaved mark as before the press', () => {
    const before = tab();
    pressBlock();
    expect(tab().annotations).toHaveLength(1);
    key('keydown', 'Escape');
    expect(editingStore.getState().inPlace).toBeNull();
    expect(tab()).toMatchObject({ annotations: [], isDirty: false, historyIndex: before.historyIndex });
    expect(tab().history).toBe(before.history);
  });

  it('records press and typing of a block as one step', () => {
    const steps = tab().history.length;
    pressBlock();
    for (const text of ['Alpha', 'Omega', 'Omega replaced']) s().updateAnnotationLive('b1', { text });
    endInPlaceEditing();
    expect(tab().history).toHaveLength(steps + 1);
    expect(tab()).toMatchObject({ isDirty: true, annotations: [{ id: 'b1', text: 'Omega replaced', originalText: block.text }] });
    s().undo();
    expect(tab().annotations).toEqual([]);
  });

  it('keeps a block typed back to its own text only when something else changed', () => {
    pressBlock();
    s().updateAnnotationLive('b1', { text: 'x', color: '#DC2626' });
    s().updateAnnotationLive('b1', { text: block.text });
    endInPlaceEditing();
    expect(tab().annotations).toMatchObject([{ id: 'b1', color: '#DC2626' }]);
  });

  it('records the typing in its own tab when another tab is shown meanwhile', () => {
    const first = tab().id;
    pressBlock();
    s().updateAnnotationLive('b1', { text: 'Omega' });
    s().openTab('/docs/b.pdf', 'b.pdf', new Uint8Array([4]), null);
    expect(editingStore.getState().inPlace).toBeNull();
    const edited = s().tabs.find((t) => t.id === first)!;
    expect(edited.history).toHaveLength(2);
    expect(edited.history[1].annotations).toMatchObject([{ id: 'b1', text: 'Omega' }]);
    expect(tab().history).toHaveLength(1);
  });

  it('drops an untouched block in its own tab when another tab is shown', () => {
    const first = tab().id;
    pressBlock();
    s().openTab('/docs/b.pdf', 'b.pdf', new Uint8Array([4]), null);
    expect(s().tabs.find((t) => t.id === first)).toMatchObject({ annotations: [], isDirty: false, historyIndex: 0 });
  });

  it('records a new free text as its creation, then the session as one more step', () => {
    const steps = tab().history.length;
    s().addAnnotation(mark('f1', { kind: 'text', text: '' }));
    startInPlaceEditing('f1');
    for (const text of ['H', 'He', 'Hey']) s().updateAnnotationLive('f1', { text });
    endInPlaceEditing();
    expect(tab().history).toHaveLength(steps + 2);
  });
});

describe('the note editor', () => {
  const font = { fontFamily: 'Arial', fontBold: false, fontItalic: false, fontUnderline: false };

  it('adds nothing for white space and one step for a note', () => {
    const steps = tab().history.length;
    openEditor(newEditorState('note', 0.2, 0.3, font, '#111827'));
    setEditorValue('   \n ');
    commitOpenEditor();
    expect(tab().history).toHaveLength(steps);
    openEditor(newEditorState('note', 0.2, 0.3, font, '#111827'));
    setEditorValue('Check this');
    commitOpenEditor();
    commitOpenEditor();
    expect(tab().history).toHaveLength(steps + 1);
    expect(tab().annotations).toMatchObject([{ kind: 'note', text: 'Check this', x: 0.2, y: 0.3 }]);
    expect(editingStore.getState().editor).toBeNull();
  });

  it('commits a note to the page it was typed on when another page becomes current before the commit', () => {
    appStore.setState({ tabs: s().tabs.map((t) => ({ ...t, numPages: 6 })) });
    s().setCurrentPage(2);
    openEditor(newEditorState('note', 0.4, 0.5, font, '#111827'));
    setEditorValue('Written on two');
    // The continuous view follows the scrolling to page 4.
    s().setCurrentPage(4);
    expect(editingStore.getState().editor).toBeNull();
    expect(tab().annotations).toMatchObject([{ kind: 'note', page: 2, text: 'Written on two' }]);
    // An editor left open on its own page still commits there.
    openEditor(newEditorState('note', 0.1, 0.1, font, '#111827'));
    setEditorValue('On four');
    commitOpenEditor();
    expect(tab().annotations.map((a) => [a.page, a.text])).toEqual([[2, 'Written on two'], [4, 'On four']]);
  });

  it.each(['note', 'textfield'] as const)(
    'with a %s being typed, one press elsewhere commits it and opens the next editor there',
    (tool) => {
      s().setActiveTool(tool);
      act(() => root.render(<AnnotationOverlay pageNumber={1} zoom={1} pageWidth={1} pageHeight={1} lines={[]} paragraphs={[]} canvasRef={{ current: null }} />));
      const overlay = host.querySelector('[data-testid="annotation-overlay"]')!;
      // The overlay's box is empty here: a pointer at x px lands at the fraction x.
      const press = (x: number, y: number) =>
        overlay.dispatchEvent(new MouseEvent('pointerdown', { bubbles: true, cancelable: true, button: 0, clientX: x, clientY: y }));
      act(() => press(0.2, 0.3));
      act(() => setEditorValue('First'));
      const firstField = host.querySelector('[data-testid="note-editor"] textarea')!;
      // The press lands before the first field hears that it lost the focus.
      act(() => {
        press(0.6, 0.7);
        firstField.dispatchEvent(new FocusEvent('focusout', { bubbles: true, relatedTarget: null }));
      });
      expect(tab().annotations).toMatchObject([{ kind: tool, text: 'First' }]);
      expect(editingStore.getState().editor).toMatchObject({ kind: tool, x: 0.6, y: 0.7, value: '' });
      const editor = host.querySelector<HTMLElement>('[data-testid="note-editor"]')!;
      expect([editor.style.left, editor.style.top]).toEqual(['60%', '70%']);
      expect(host.querySelector('[data-testid="note-editor"] textarea')).not.toBe(firstField);
    },
  );
});
