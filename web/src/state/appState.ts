// The shape of the page's state: its fields and the actions that change
// them. Selectors read this type alone; the store that implements it sits
// above them.
import type { FileVersion } from '../backend/files';
import type { AnnotationItem, PdfInfoResult } from '../backend/records';
import type {
  DialogRequest,
  DocumentTab,
  DropInsertHint,
  MarkRemap,
  ModalId,
  RibbonTabId,
  SavedSignature,
  SidebarMode,
  TextAlign,
  ToastMessage,
  ToastType,
  ToolId,
  ViewMode,
} from './types';

export interface AppFields {
  tabs: DocumentTab[];
  activeTabId: string | null;
  splitTabId: string | null;
  activeRibbonTab: RibbonTabId;
  activeTool: ToolId;
  toolColor: string;
  strokeWidth: number;
  fontSize: number;
  fontFamily: string;
  fontBold: boolean;
  fontItalic: boolean;
  fontUnderline: boolean;
  textAlign: TextAlign;
  selectedAnnotationId: string | null;
  activeStamp: string;
  pendingImageData: string | null;
  savedSignatures: SavedSignature[];
  activeSignatureData: string | null;
  sidebarMode: SidebarMode;
  viewMode: ViewMode;
  darkMode: boolean;
  hideComments: boolean;
  isFullScreen: boolean;
  activeModal: ModalId | null;
  hoveredDropTabId: string | null;
  hoveredDropInsert: DropInsertHint | null;
  toast: ToastMessage | null;
  busyMessage: string | null;
  dialog: DialogRequest | null;
  /** Pinned ribbon tools, in the order pinned (kept between runs). */
  favoriteTools: readonly unknown[];
}

export interface AppActions {
  getActiveTab(): DocumentTab | null;
  /**
   * A new tab, or, for a clean document whose file is open already (by its
   * path or, given `fileVersion`, by its resolved path), that tab made active.
   */
  openTab(
    filePath: string,
    fileName: string,
    pdfBytes: Uint8Array,
    metadata: PdfInfoResult | null,
    isDirty?: boolean,
    fileVersion?: FileVersion | null,
  ): void;
  reloadTabBytes(
    tabId: string,
    filePath: string,
    pdfBytes: Uint8Array,
    metadata: PdfInfoResult | null,
    resetAnnotations?: boolean,
    fileVersion?: FileVersion | null,
  ): void;
  /**
   * The file's information for a tab opened from `pdfBytes` without it
   * (the tab's bytes when not given); records no step.
   */
  setTabInformation(tabId: string, metadata: PdfInfoResult, pdfBytes?: Uint8Array): void;
  closeTab(tabId: string): void;
  setActiveTab(tabId: string): void;
  setSplitTabId(tabId: string | null): void;
  setCurrentPage(page: number): void;
  /**
   * The page count of `pdfBytes` (the tab's bytes when not given), counted by
   * the viewer: it corrects the tab and every snapshot holding those bytes.
   */
  setNumPages(tabId: string, count: number, pdfBytes?: Uint8Array): void;
  setZoom(zoom: number): void;
  setSearchQuery(text: string): void;
  setRibbonTab(id: RibbonTabId): void;
  setActiveTool(tool: ToolId): void;
  setToolColor(color: string): void;
  setFontSize(size: number): void;
  setFontFamily(family: string): void;
  setTextAlign(align: TextAlign): void;
  setActiveStamp(text: string): void;
  setPendingImageData(dataUrl: string | null): void;
  setSidebarMode(mode: SidebarMode): void;
  setViewMode(mode: ViewMode): void;
  setFullScreen(on: boolean): void;
  setActiveModal(id: ModalId | null): void;
  setHoveredDropTabId(tabId: string | null): void;
  setHoveredDropInsert(hint: DropInsertHint | null): void;
  toggleFontBold(): void;
  toggleFontItalic(): void;
  toggleFontUnderline(): void;
  toggleHideComments(): void;
  toggleDarkMode(): void;
  /** Unpins every occurrence of the id, or pins it at the end. */
  toggleFavoriteTool(id: string): void;
  setSelectedAnnotationId(id: string | null): void;
  addAnnotation(annotation: AnnotationItem): void;
  /** Several marks added as one undo step (selection and ribbon unchanged). */
  addAnnotations(annotations: AnnotationItem[]): void;
  updateAnnotation(id: string, partial: Partial<AnnotationItem>): void;
  /** During a gesture: changes the mark without an undo step; `commitAnnotations` records it. */
  updateAnnotationLive(id: string, partial: Partial<AnnotationItem>): void;
  /** During a gesture: adds a mark without an undo step; `commitAnnotations` records it. */
  addAnnotationLive(annotation: AnnotationItem): void;
  /** During a gesture: takes a mark away without an undo step (of the active tab, or of `tabId`). */
  removeAnnotationLive(id: string, tabId?: string): void;
  /**
   * Records the current state of the active tab (or of `tabId`, for a gesture
   * whose tab is no longer shown) as one step, unless it is the state already recorded.
   */
  commitAnnotations(tabId?: string): void;
  removeAnnotation(id: string): void;
  clearPageAnnotations(page: number): void;
  pushWorkingPdf(pdfBytes: Uint8Array, numPages: number, currentPage?: number | null, remap?: MarkRemap | null): void;
  /**
   * A page edit's new bytes as one step: the tab's marks pass through
   * `remap` (unchanged without one), and `addedMarks` (the marks of a page
   * brought in from another document) join them.
   */
  pushWorkingPdfForTab(
    tabId: string,
    pdfBytes: Uint8Array,
    numPages: number,
    currentPage?: number | null,
    remap?: MarkRemap | null,
    addedMarks?: AnnotationItem[],
  ): void;
  undo(): void;
  redo(): void;
  canUndo(): boolean;
  canRedo(): boolean;
  addSavedSignature(signature: SavedSignature): void;
  showToast(message: string, type?: ToastType): void;
  setBusy(message: string | null): void;
  openDialog(request: DialogRequest): void;
  closeDialog(): void;
}

export type AppState = AppFields & AppActions;
