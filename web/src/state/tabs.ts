// Pure helpers on open documents. The store's actions are thin wrappers
// around these, so every rule about tabs and their history is tested here.
import type { FileVersion } from '../backend/files';
import type { AnnotationItem, PdfInfoResult } from '../backend/records';
import { isAtSavedEntry, pushHistoryEntry, sameAnnotations, startHistory, stepIndex } from './history';
import type { DocumentTab, HistoryEntry, MarkRemap } from './types';

export const NEW_TAB_ZOOM = 1.15;
export const MIN_ZOOM = 0.35;
export const MAX_ZOOM = 3;
/** One press of Zoom In or Zoom Out. */
export const ZOOM_STEP = 0.15;

export function clampPage(page: number, numPages: number): number {
  const last = Math.max(1, numPages);
  if (!Number.isFinite(page)) return 1;
  return Math.min(last, Math.max(1, Math.trunc(page)));
}

/** Rounded to two decimals first, then held within the zoom limits. */
export function clampZoom(zoom: number): number {
  if (!Number.isFinite(zoom)) return 1;
  const rounded = Math.round(zoom * 100) / 100;
  return Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, rounded));
}

function snapshot(tab: Pick<DocumentTab, 'pdfBytes' | 'numPages' | 'currentPage' | 'annotations'>): HistoryEntry {
  return {
    pdfBytes: tab.pdfBytes,
    numPages: tab.numPages,
    currentPage: tab.currentPage,
    annotations: tab.annotations,
  };
}

export interface NewTabInput {
  id: string;
  filePath: string;
  fileName: string;
  pdfBytes: Uint8Array;
  metadata: PdfInfoResult | null;
  /** True for a document that has never been saved (an OCR result). */
  isDirty: boolean;
  fileVersion?: FileVersion | null;
}

export function createTab(input: NewTabInput): DocumentTab {
  const numPages = input.metadata ? input.metadata.pageCount : 1;
  const base = {
    pdfBytes: input.pdfBytes,
    numPages,
    currentPage: 1,
    annotations: [] as AnnotationItem[],
  };
  return {
    id: input.id,
    filePath: input.filePath,
    fileName: input.fileName,
    metadata: input.metadata,
    fileVersion: input.fileVersion ?? null,
    zoom: NEW_TAB_ZOOM,
    isDirty: input.isDirty,
    neverSaved: input.isDirty,
    searchQuery: '',
    revision: 1,
    ...base,
    ...startHistory(snapshot(base), !input.isDirty),
  };
}

/**
 * The page count of one version of the document, written into the tab when
 * it shows that version and into every snapshot holding those bytes: a count
 * belongs to the bytes, so an undo back to them brings the right one back.
 * A snapshot's current page stays within its count.
 */
export function withPageCount(tab: DocumentTab, pdfBytes: Uint8Array, count: number): DocumentTab {
  if (!Number.isInteger(count) || count < 1) return tab;
  let history = tab.history;
  tab.history.forEach((entry, index) => {
    if (entry.pdfBytes !== pdfBytes || entry.numPages === count) return;
    if (history === tab.history) history = tab.history.slice();
    history[index] = { ...entry, numPages: count, currentPage: clampPage(entry.currentPage, count) };
  });
  const showsThem = tab.pdfBytes === pdfBytes && tab.numPages !== count;
  if (history === tab.history && !showsThem) return tab;
  return { ...tab, history, numPages: showsThem ? count : tab.numPages };
}

/**
 * The file's information, read after its tab opened from `pdfBytes`. Its page
 * count stands for those bytes unless `counted` (the viewer has counted the
 * pages of those very bytes, which is the count of what it shows).
 */
export function withInformation(
  tab: DocumentTab,
  metadata: PdfInfoResult,
  pdfBytes: Uint8Array,
  counted: boolean,
): DocumentTab {
  const informed = { ...tab, metadata, fileName: metadata.fileName || tab.fileName };
  return counted ? informed : withPageCount(informed, pdfBytes, metadata.pageCount);
}

/** The tab now stands for the file just written or read: clean, with a fresh history. */
export function reloadTab(
  tab: DocumentTab,
  filePath: string,
  pdfBytes: Uint8Array,
  metadata: PdfInfoResult | null,
  resetAnnotations: boolean,
  fileVersion: FileVersion | null = null,
): DocumentTab {
  const numPages = metadata ? metadata.pageCount : tab.numPages;
  const next = {
    pdfBytes,
    numPages,
    currentPage: Math.min(tab.currentPage, Math.max(1, numPages)),
    annotations: resetAnnotations ? [] : tab.annotations,
  };
  return {
    ...tab,
    ...next,
    filePath,
    fileName: metadata?.fileName || tab.fileName,
    metadata,
    fileVersion,
    isDirty: false,
    neverSaved: false,
    // The same bytes (a save that wrote what the tab shows) need no new
    // reading by the viewers.
    revision: pdfBytes === tab.pdfBytes ? tab.revision : tab.revision + 1,
    ...startHistory(snapshot(next), true),
  };
}

/**
 * Whether the tab stands for the file at `path`: the same path as written,
 * or the same file once links, "." and ".." are resolved.
 */
export function showsFile(tab: DocumentTab, path: string, version: FileVersion | null): boolean {
  return tab.filePath === path || (version !== null && tab.fileVersion?.path === version.path);
}

export interface DocumentChange {
  pdfBytes?: Uint8Array;
  numPages?: number;
  currentPage?: number;
  annotations?: AnnotationItem[];
}

/** Applies a change to the document and records it as one undo step. */
export function recordChange(tab: DocumentTab, change: DocumentChange): DocumentTab {
  const next = { ...tab, ...change };
  if (change.pdfBytes && change.pdfBytes !== tab.pdfBytes) next.revision = tab.revision + 1;
  const history = pushHistoryEntry(tab, snapshot(next));
  return { ...next, ...history, isDirty: !isAtSavedEntry(history) };
}

/**
 * Records the tab's current state (changed without history during a
 * gesture) as one step, unless it is the state already recorded.
 */
export function commitCurrentState(tab: DocumentTab): DocumentTab {
  const entry = tab.history[tab.historyIndex];
  if (entry && entry.pdfBytes === tab.pdfBytes && sameAnnotations(entry.annotations, tab.annotations)) {
    const isDirty = !isAtSavedEntry(tab);
    // Keep the recorded array, so later comparisons stay cheap.
    return tab.isDirty === isDirty && tab.annotations === entry.annotations
      ? tab
      : { ...tab, annotations: entry.annotations, isDirty };
  }
  return recordChange(tab, {});
}

/** One step back (-1) or forward (+1); the same tab at either end. */
export function stepTab(tab: DocumentTab, delta: -1 | 1): DocumentTab {
  const index = stepIndex(tab, delta);
  if (index === null) return tab;
  const entry = tab.history[index];
  const moved = { ...tab, historyIndex: index };
  return {
    ...moved,
    pdfBytes: entry.pdfBytes,
    numPages: entry.numPages,
    currentPage: entry.currentPage,
    annotations: entry.annotations,
    isDirty: !isAtSavedEntry(moved),
    revision: entry.pdfBytes === tab.pdfBytes ? tab.revision : tab.revision + 1,
  };
}

/** Marks carried to their new places; a mark whose page is gone goes with it. */
export function remapAnnotations(annotations: AnnotationItem[], remap: MarkRemap): AnnotationItem[] {
  const out: AnnotationItem[] = [];
  for (const annotation of annotations) {
    const next = remap(annotation);
    if (next !== null) out.push(next);
  }
  return out;
}

export interface TabSelection {
  tabs: DocumentTab[];
  activeTabId: string | null;
  splitTabId: string | null;
}

/**
 * Without the closed tab: the last tab becomes active when the active one
 * closed, and the split pane empties when it showed the closed tab or the
 * tab that is now active.
 */
export function withoutTab(selection: TabSelection, tabId: string): TabSelection {
  if (!selection.tabs.some((tab) => tab.id === tabId)) return selection;
  const tabs = selection.tabs.filter((tab) => tab.id !== tabId);
  const activeTabId =
    selection.activeTabId === tabId ? (tabs.length > 0 ? tabs[tabs.length - 1].id : null) : selection.activeTabId;
  const splitTabId =
    selection.splitTabId === tabId || selection.splitTabId === activeTabId ? null : selection.splitTabId;
  return { tabs, activeTabId, splitTabId };
}

/** Makes a tab active; when it was in the split pane, the two documents swap places. */
export function activate(selection: Omit<TabSelection, 'tabs'>, tabId: string): Omit<TabSelection, 'tabs'> {
  if (selection.splitTabId === tabId) return { activeTabId: tabId, splitTabId: selection.activeTabId };
  return { activeTabId: tabId, splitTabId: selection.splitTabId };
}
