// The window's keyboard shortcuts as one table. A key that a record claims
// and whose condition holds has its default action prevented; a key whose
// condition fails is left to the web view (so Ctrl+Z in a text field is the
// field's own undo). While a command runs (busy message set), the records
// that start a command or change a document do nothing, but still keep the
// key from the web view: a second Ctrl+S must not start a second save into
// the same file, and an undo during a save would be lost in its reload.
import { ZOOM_STEP } from '../state/tabs';

export interface ShortcutKey {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
}

export interface ShortcutContext {
  hasActiveTab: boolean;
  isFullScreen: boolean;
  isBusy: boolean;
  /** An input, a text area or an editable element has the focus. */
  inTextField: boolean;
}

export interface ShortcutHandlers {
  toggleFullScreen(): void;
  save(): void;
  saveAs(): void;
  open(): void;
  print(): void;
  find(): void;
  undo(): void;
  redo(): void;
  zoomBy(delta: number): void;
  zoomReset(): void;
}

export interface Shortcut {
  id: string;
  /** As a tooltip would name it. */
  label: string;
  matches(key: ShortcutKey): boolean;
  acts(context: ShortcutContext): boolean;
  /** Held back while a command runs. */
  waitsForCommands: boolean;
  run(handlers: ShortcutHandlers): void;
}


const ctrl = (key: ShortcutKey) => key.ctrlKey || key.metaKey;
const letter = (key: ShortcutKey) => key.key.toLowerCase();
const ctrlKey = (name: string, shift?: boolean) => (key: ShortcutKey) =>
  ctrl(key) && letter(key) === name && (shift === undefined || key.shiftKey === shift);

const withTab = (c: ShortcutContext) => c.hasActiveTab;
const notFullScreen = (c: ShortcutContext) => !c.isFullScreen;
const notFullScreenWithTab = (c: ShortcutContext) => !c.isFullScreen && c.hasActiveTab;
const notFullScreenNorField = (c: ShortcutContext) => !c.isFullScreen && !c.inTextField;

export const SHORTCUTS: readonly Shortcut[] = [
  {
    id: 'fullScreenF11',
    label: 'F11',
    matches: (key) => key.key === 'F11',
    acts: withTab,
    waitsForCommands: false,
    run: (h) => h.toggleFullScreen(),
  },
  { id: 'fullScreen', label: 'Ctrl+L', matches: ctrlKey('l'), acts: withTab, waitsForCommands: false, run: (h) => h.toggleFullScreen() },
  { id: 'save', label: 'Ctrl+S', matches: ctrlKey('s', false), acts: notFullScreen, waitsForCommands: true, run: (h) => h.save() },
  { id: 'saveAs', label: 'Ctrl+Shift+S', matches: ctrlKey('s', true), acts: notFullScreen, waitsForCommands: true, run: (h) => h.saveAs() },
  { id: 'open', label: 'Ctrl+O', matches: ctrlKey('o'), acts: notFullScreen, waitsForCommands: true, run: (h) => h.open() },
  { id: 'print', label: 'Ctrl+P', matches: ctrlKey('p'), acts: notFullScreen, waitsForCommands: true, run: (h) => h.print() },
  { id: 'find', label: 'Ctrl+F', matches: ctrlKey('f'), acts: notFullScreenWithTab, waitsForCommands: false, run: (h) => h.find() },
  { id: 'undo', label: 'Ctrl+Z', matches: ctrlKey('z', false), acts: notFullScreenNorField, waitsForCommands: true, run: (h) => h.undo() },
  { id: 'redo', label: 'Ctrl+Shift+Z', matches: ctrlKey('z', true), acts: notFullScreenNorField, waitsForCommands: true, run: (h) => h.redo() },
  { id: 'redoY', label: 'Ctrl+Y', matches: ctrlKey('y'), acts: notFullScreenNorField, waitsForCommands: true, run: (h) => h.redo() },
  {
    id: 'zoomIn',
    label: 'Ctrl+=',
    matches: (key) => ctrl(key) && (key.key === '=' || key.key === '+'),
    acts: notFullScreenWithTab,
    waitsForCommands: false,
    run: (h) => h.zoomBy(ZOOM_STEP),
  },
  {
    id: 'zoomOut',
    label: 'Ctrl+-',
    matches: (key) => ctrl(key) && key.key === '-',
    acts: notFullScreenWithTab,
    waitsForCommands: false,
    run: (h) => h.zoomBy(-ZOOM_STEP),
  },
  { id: 'zoomReset', label: 'Ctrl+0', matches: (key) => ctrl(key) && key.key === '0', acts: notFullScreenWithTab, waitsForCommands: false, run: (h) => h.zoomReset() },
];

export interface ShortcutDecision {
  shortcut: Shortcut;
  /** False while a command runs and the record waits for commands: prevent the default only. */
  run: boolean;
}

/** The record that takes this key now, or null when the web view keeps it. */
export function decideShortcut(key: ShortcutKey, context: ShortcutContext): ShortcutDecision | null {
  const shortcut = SHORTCUTS.find((candidate) => candidate.matches(key));
  if (!shortcut || !shortcut.acts(context)) return null;
  return { shortcut, run: !(context.isBusy && shortcut.waitsForCommands) };
}

/**
 * Inputs that take no typed text: with one of them focused (a slider just
 * dragged, a ticked check box) Ctrl+Z still undoes the document's last step.
 */
const NON_TEXT_INPUTS = new Set(['range', 'checkbox', 'radio', 'color', 'button', 'submit', 'reset', 'file', 'image']);

/** Whether the element is a place where keys type text. */
export function isTextField(element: Element | null): boolean {
  if (!element) return false;
  const tag = element.tagName;
  if (tag === 'INPUT') return !NON_TEXT_INPUTS.has((element as HTMLInputElement).type);
  if (tag === 'TEXTAREA') return true;
  return (
    (element as HTMLElement).isContentEditable === true ||
    element.closest('[contenteditable=""], [contenteditable="true"], [contenteditable="plaintext-only"]') !== null
  );
}
