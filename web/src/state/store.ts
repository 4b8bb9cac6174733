// The page's one global state: open documents, tools, view settings,
// notices. Components read fields through selectors and change state only
// through its actions (both shapes are in appState.ts); actions are
// synchronous and never call the back end. Whether an action records an undo step is said once, in
// HISTORY_EFFECTS.
import { useStore } from 'zustand';
import { createStore, type StoreApi } from 'zustand/vanilla';
import type { AnnotationItem } from '../backend/records';
import type { AppActions, AppState } from './appState';
import { sameAnnotations } from './history';
import { selectActiveTab, selectCanRedo, selectCanUndo } from './selectors';
import {
  defaultSettingsStorage,
  loadPersistedFields,
  persistFields,
  type SettingsStorage,
} from './settings';
import {
  activate,
  clampPage,
  clampZoom,
  commitCurrentState,
  createTab,
  recordChange,
  reloadTab,
  remapAnnotations,
  showsFile,
  stepTab,
  withInformation,
  withoutTab,
  withPageCount,
} from './tabs';
import { TOOL_DEFAULT_COLORS, toolOpensFormatTab, kindSelectsOnAdd } from './tools';
import type { DocumentTab } from './types';
import { shareVersion } from './versions';

export const TOAST_DURATION_MS = 3600;

export type { AppActions, AppFields, AppState } from './appState';
export type AppStore = StoreApi<AppState>;

/** What each document action does to the tab's undo history. */
export const HISTORY_EFFECTS = {
  openTab: 'starts a history',
  reloadTabBytes: 'starts a history',
  addAnnotation: 'records a step',
  addAnnotations: 'records a step',
  updateAnnotation: 'records a step',
  removeAnnotation: 'records a step',
  clearPageAnnotations: 'records a step',
  pushWorkingPdf: 'records a step',
  pushWorkingPdfForTab: 'records a step',
  commitAnnotations: 'records a step when the state changed',
  updateAnnotationLive: 'records nothing',
  addAnnotationLive: 'records nothing',
  removeAnnotationLive: 'records nothing',
  undo: 'moves in the history',
  redo: 'moves in the history',
} as const satisfies Partial<Record<keyof AppActions, string>>;

export interface AppStoreOptions {
  storage?: SettingsStorage | null;
  newId?: () => string;
}

function defaultNewId(): string {
  if (typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function') return crypto.randomUUID();
  return `tab-${Date.now().toString(36)}-${Math.random().toString(36).slice(2)}`;
}

export function createAppStore(options: AppStoreOptions = {}): AppStore {
  const storage = options.storage === undefined ? defaultSettingsStorage() : options.storage;
  const newId = options.newId ?? defaultNewId;
  const persisted = loadPersistedFields(storage);

  const store = createStore<AppState>()((set, get) => {
    /** Replaces one tab through `change`; nothing when the tab is not open or nothing changed. */
    const updateTab = (tabId: string | null, change: (tab: DocumentTab) => DocumentTab) =>
      set((state) => {
        const index = state.tabs.findIndex((tab) => tab.id === tabId);
        if (index < 0) return {};
        const next = change(state.tabs[index]);
        if (next === state.tabs[index]) return {};
        const tabs = state.tabs.slice();
        tabs[index] = next;
        return { tabs };
      });
    const updateActiveTab = (change: (tab: DocumentTab) => DocumentTab) => updateTab(get().activeTabId, change);
    /** A change of the active tab's marks, recorded as one step when it changes anything. */
    const changeMarks = (change: (annotations: AnnotationItem[]) => AnnotationItem[]) =>
      updateActiveTab((tab) => {
        const annotations = change(tab.annotations);
        return sameAnnotations(annotations, tab.annotations) ? tab : recordChange(tab, { annotations });
      });
    // The byte arrays whose pages the viewer has counted.
    const countedPages = new WeakSet<Uint8Array>();
    const patchMark = (annotations: AnnotationItem[], id: string, partial: Partial<AnnotationItem>) =>
      annotations.map((annotation) => (annotation.id === id ? { ...annotation, ...partial, id } : annotation));

    return {
      tabs: [],
      activeTabId: null,
      splitTabId: null,
      activeRibbonTab: 'home',
      activeTool: 'select',
      toolColor: '#FFEB3B',
      strokeWidth: 2.5,
      fontSize: 14,
      fontFamily: 'Arial',
      fontBold: false,
      fontItalic: false,
      fontUnderline: false,
      textAlign: 'left',
      selectedAnnotationId: null,
      activeStamp: 'APPROVED',
      pendingImageData: null,
      savedSignatures: persisted.savedSignatures,
      activeSignatureData: persisted.savedSignatures[0]?.dataUrl ?? null,
      sidebarMode: 'thumbnails',
      viewMode: 'single',
      darkMode: persisted.darkMode,
      hideComments: false,
      isFullScreen: false,
      activeModal: null,
      hoveredDropTabId: null,
      hoveredDropInsert: null,
      toast: null,
      busyMessage: null,
      dialog: null,
      favoriteTools: persisted.favoriteTools,

      getActiveTab: () => selectActiveTab(get()),

      openTab: (filePath, fileName, pdfBytes, metadata, isDirty = false, fileVersion = null) => {
        if (!isDirty) {
          const open = get().tabs.find((tab) => showsFile(tab, filePath, fileVersion));
          if (open) {
            get().setActiveTab(open.id);
            return;
          }
        }
        const tab = createTab({ id: newId(), filePath, fileName, pdfBytes, metadata, isDirty, fileVersion });
        set((state) => ({
          tabs: [...state.tabs, tab],
          ...activate(state, tab.id),
        }));
      },

      reloadTabBytes: (tabId, filePath, pdfBytes, metadata, resetAnnotations = true, fileVersion = null) =>
        updateTab(tabId, (tab) => reloadTab(tab, filePath, pdfBytes, metadata, resetAnnotations, fileVersion)),

      setTabInformation: (tabId, metadata, pdfBytes) =>
        updateTab(tabId, (tab) => {
          const bytes = pdfBytes ?? tab.pdfBytes;
          return withInformation(tab, metadata, bytes, countedPages.has(bytes));
        }),

      closeTab: (tabId) => set((state) => withoutTab(state, tabId)),

      setActiveTab: (tabId) => set((state) => activate(state, tabId)),
      setSplitTabId: (splitTabId) => set({ splitTabId }),

      setCurrentPage: (page) =>
        updateActiveTab((tab) => {
          const currentPage = clampPage(page, tab.numPages);
          return currentPage === tab.currentPage ? tab : { ...tab, currentPage };
        }),
      setNumPages: (tabId, numPages, pdfBytes) =>
        updateTab(tabId, (tab) => {
          const bytes = pdfBytes ?? tab.pdfBytes;
          countedPages.add(bytes);
          return withPageCount(tab, bytes, numPages);
        }),
      setZoom: (zoom) =>
        updateActiveTab((tab) => {
          const next = clampZoom(zoom);
          return next === tab.zoom ? tab : { ...tab, zoom: next };
        }),
      setSearchQuery: (searchQuery) => updateActiveTab((tab) => ({ ...tab, searchQuery })),

      setRibbonTab: (activeRibbonTab) => set({ activeRibbonTab }),
      setActiveTool: (tool) =>
        set((state) => ({
          activeTool: tool,
          toolColor: TOOL_DEFAULT_COLORS[tool] ?? state.toolColor,
          activeRibbonTab: toolOpensFormatTab(tool) ? 'format' : state.activeRibbonTab,
        })),
      setToolColor: (toolColor) => set({ toolColor }),
      setFontSize: (fontSize) => set({ fontSize }),
      setFontFamily: (fontFamily) => set({ fontFamily }),
      setTextAlign: (textAlign) => set({ textAlign }),
      setActiveStamp: (activeStamp) => set({ activeStamp }),
      setPendingImageData: (pendingImageData) => set({ pendingImageData }),
      setSidebarMode: (sidebarMode) => set({ sidebarMode }),
      setViewMode: (viewMode) => set({ viewMode }),
      setFullScreen: (isFullScreen) => set({ isFullScreen }),
      setActiveModal: (activeModal) => set({ activeModal }),
      setHoveredDropTabId: (hoveredDropTabId) => set({ hoveredDropTabId }),
      setHoveredDropInsert: (hoveredDropInsert) => set({ hoveredDropInsert }),
      toggleFontBold: () => set((state) => ({ fontBold: !state.fontBold })),
      toggleFontItalic: () => set((state) => ({ fontItalic: !state.fontItalic })),
      toggleFontUnderline: () => set((state) => ({ fontUnderline: !state.fontUnderline })),
      toggleHideComments: () => set((state) => ({ hideComments: !state.hideComments })),
      toggleDarkMode: () => set((state) => ({ darkMode: !state.darkMode })),
      toggleFavoriteTool: (id) =>
        set((state) => ({
          favoriteTools: state.favoriteTools.includes(id)
            ? state.favoriteTools.filter((entry) => entry !== id)
            : [...state.favoriteTools, id],
        })),

      setSelectedAnnotationId: (id) =>
        set((state) => ({
          selectedAnnotationId: id,
          activeRibbonTab: id !== null ? 'format' : state.activeRibbonTab,
        })),

      addAnnotation: (annotation) => {
        if (!get().getActiveTab()) return;
        changeMarks((annotations) => [...annotations, annotation]);
        if (kindSelectsOnAdd(annotation.kind)) set({ selectedAnnotationId: annotation.id, activeRibbonTab: 'format' });
      },
      addAnnotations: (list) => {
        if (list.length > 0) changeMarks((annotations) => [...annotations, ...list]);
      },
      updateAnnotation: (id, partial) => changeMarks((annotations) => patchMark(annotations, id, partial)),
      updateAnnotationLive: (id, partial) =>
        updateActiveTab((tab) => {
          if (!tab.annotations.some((annotation) => annotation.id === id)) return tab;
          return { ...tab, annotations: patchMark(tab.annotations, id, partial), isDirty: true };
        }),
      addAnnotationLive: (annotation) =>
        updateActiveTab((tab) => ({ ...tab, annotations: [...tab.annotations, annotation], isDirty: true })),
      removeAnnotationLive: (id, tabId) =>
        updateTab(tabId ?? get().activeTabId, (tab) => {
          if (!tab.annotations.some((annotation) => annotation.id === id)) return tab;
          return { ...tab, annotations: tab.annotations.filter((annotation) => annotation.id !== id), isDirty: true };
        }),
      commitAnnotations: (tabId) => updateTab(tabId ?? get().activeTabId, commitCurrentState),
      removeAnnotation: (id) => changeMarks((annotations) => annotations.filter((annotation) => annotation.id !== id)),
      clearPageAnnotations: (page) =>
        changeMarks((annotations) => annotations.filter((annotation) => annotation.page !== page)),

      pushWorkingPdf: (pdfBytes, numPages, currentPage, remap) => {
        const { activeTabId } = get();
        if (activeTabId !== null) get().pushWorkingPdfForTab(activeTabId, pdfBytes, numPages, currentPage, remap);
      },
      pushWorkingPdfForTab: (tabId, pdfBytes, numPages, currentPage, remap, addedMarks = []) =>
        updateTab(tabId, (tab) => {
          const kept = remap ? remapAnnotations(tab.annotations, remap) : tab.annotations;
          return recordChange(tab, {
            pdfBytes: shareVersion(tab.pdfBytes, pdfBytes),
            numPages,
            currentPage: clampPage(currentPage ?? tab.currentPage, numPages),
            annotations: addedMarks.length > 0 ? [...kept, ...addedMarks] : kept,
          });
        }),

      undo: () => updateActiveTab((tab) => stepTab(tab, -1)),
      redo: () => updateActiveTab((tab) => stepTab(tab, 1)),
      canUndo: () => selectCanUndo(get()),
      canRedo: () => selectCanRedo(get()),

      addSavedSignature: (signature) =>
        set((state) => ({
          savedSignatures: [...state.savedSignatures, signature],
          activeSignatureData: signature.dataUrl,
        })),

      showToast: (message, type = 'info') => {
        set({ toast: { message, type } });
        // A later toast with the same text is cleared by this timer too.
        setTimeout(() => {
          if (get().toast?.message === message) set({ toast: null });
        }, TOAST_DURATION_MS);
      },
      setBusy: (busyMessage) => set({ busyMessage }),
      openDialog: (dialog) => set({ dialog }),
      closeDialog: () => set({ dialog: null }),
    };
  });

  persistFields(store, storage);
  return store;
}

/** The page's store. */
export const appStore = createAppStore();

/** Reads one value of the store in a component; re-renders when it changes. */
export function useAppStore<T>(selector: (state: AppState) => T): T {
  return useStore(appStore, selector);
}
