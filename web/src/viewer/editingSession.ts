// The viewer's editing state that outlives one component: which mark is
// being typed into in place, the note/text-field editor, the text tool's
// block mode, and the gestures under way. Each gesture is one undo step: its
// changes go to the store without history and are recorded when it ends.
import { useStore } from 'zustand';
import { createStore } from 'zustand/vanilla';
import type { AnnotationItem } from '../backend/records';
import { appStore } from '../state/store';
import { selectActiveTab } from '../state/selectors';
import { commitEditor, type InlineEditorState } from './noteEditor';
import { isUntouchedBlockEdit } from './textEditing';
import type { BlockMode } from './textBlocks';

export interface InPlaceSession {
  id: string;
  /** The tab the typing belongs to: it is recorded there even after another tab is shown. */
  tabId: string;
  /** The mark as the text tool made it from a page block; null for any other typing. */
  blockStart: AnnotationItem | null;
}

export interface EditingState {
  blockMode: BlockMode;
  inPlace: InPlaceSession | null;
  editor: InlineEditorState | null;
  /** Raised each time an editor opens: names the editor a field belongs to. */
  editorSession: number;
  /** The page the open editor was opened on: its mark belongs there. */
  editorPage: number | null;
  /** The active page's size on screen, CSS pixels; 0 x 0 until it is drawn. */
  pageBox: { width: number; height: number };
}

export const editingStore = createStore<EditingState>()(() => ({
  blockMode: 'paragraph',
  inPlace: null,
  editor: null,
  editorSession: 0,
  editorPage: null,
  pageBox: { width: 0, height: 0 },
}));

export function useEditing<T>(selector: (state: EditingState) => T): T {
  return useStore(editingStore, selector);
}

export const newId = (): string =>
  typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function'
    ? crypto.randomUUID()
    : `mark-${Date.now().toString(36)}-${Math.random().toString(36).slice(2)}`;

const app = () => appStore.getState();
const activeTab = () => selectActiveTab(appStore.getState());

export function setBlockMode(blockMode: BlockMode): void {
  editingStore.setState({ blockMode });
}

export function setPageBox(width: number, height: number): void {
  const box = editingStore.getState().pageBox;
  if (box.width !== width || box.height !== height) editingStore.setState({ pageBox: { width, height } });
}

export function startInPlaceEditing(id: string, blockStart: AnnotationItem | null = null): void {
  endInPlaceEditing();
  const tabId = appStore.getState().activeTabId;
  if (tabId) editingStore.setState({ inPlace: { id, tabId, blockStart } });
}

/**
 * Ends typing in place: what was typed becomes one undo step, and a page
 * block left as it was is dropped as if it had never been pressed.
 */
export function endInPlaceEditing(): void {
  const session = editingStore.getState().inPlace;
  if (!session) return;
  editingStore.setState({ inPlace: null });
  if (session.blockStart) {
    const tab = appStore.getState().tabs.find((t) => t.id === session.tabId);
    const current = tab?.annotations.find((a) => a.id === session.id);
    if (current && isUntouchedBlockEdit(current, session.blockStart)) app().removeAnnotationLive(session.id, session.tabId);
  }
  app().commitAnnotations(session.tabId);
}

// Showing another tab (or closing this one) ends the typing where it was made.
// Another current page (the continuous view follows the scrolling) takes the
// page an open note editor sits on out of the view: what was typed is
// committed to that page, as a press elsewhere would.
appStore.subscribe((state, previous) => {
  if (state.activeTabId !== previous.activeTabId && editingStore.getState().inPlace) endInPlaceEditing();
  const { editor, editorPage } = editingStore.getState();
  if (editor && state.activeTabId === previous.activeTabId && editorPage !== null) {
    const page = selectActiveTab(state)?.currentPage;
    if (page !== undefined && page !== editorPage) commitOpenEditor();
  }
});

export function openEditor(state: InlineEditorState): void {
  editingStore.setState({
    editor: state,
    editorSession: editingStore.getState().editorSession + 1,
    editorPage: activeTab()?.currentPage ?? null,
  });
}

export function setEditorValue(value: string): void {
  const editor = editingStore.getState().editor;
  if (editor) editingStore.setState({ editor: { ...editor, value } });
}

export function closeEditor(): void {
  editingStore.setState({ editor: null });
}

/**
 * Commits the note/text-field editor when it is open (one undo step at most).
 * With `session`, only that editor: the field of an editor already committed
 * by a press that opened the next one loses its focus after that press, and
 * must not commit (and so close) the new, still empty editor.
 */
export function commitOpenEditor(session?: number): void {
  const { editor, pageBox, editorSession, editorPage } = editingStore.getState();
  const tab = activeTab();
  if (!editor || (session !== undefined && session !== editorSession)) return;
  editingStore.setState({ editor: null, editorPage: null });
  if (!tab) return;
  const result = commitEditor(editor, tab.zoom, pageBox.height, editorPage ?? tab.currentPage, newId);
  if (result.type === 'add') app().addAnnotation(result.annotation);
  else if (result.type === 'update') app().updateAnnotation(result.id, result.patch);
  else if (result.type === 'remove') app().removeAnnotation(result.id);
}

/** Delete on the page: a retyping of page text keeps hiding the old text, emptied. */
export function deleteAnnotation(id: string): void {
  const annotation = activeTab()?.annotations.find((a) => a.id === id);
  if (!annotation) return;
  if (annotation.originalText != null) app().updateAnnotation(id, { text: '' });
  else app().removeAnnotation(id);
}

/** What is being typed becomes part of the active tab's marks: the editor committed, typing in place ended. */
export function finishTyping(): void {
  commitOpenEditor();
  endInPlaceEditing();
}

/** The text edit bar's "Finish Editing". */
export function finishEditing(): void {
  commitOpenEditor();
  endInPlaceEditing();
  const store = app();
  store.setSelectedAnnotationId(null);
  store.setActiveTool('select');
  store.setRibbonTab('home');
}

/** Changes shown at once and recorded when the gesture ends (a drag, a held key). */
export function updateDuringGesture(id: string, patch: Partial<AnnotationItem>): void {
  app().updateAnnotationLive(id, patch);
}

export function endGesture(): void {
  app().commitAnnotations();
}
