import type { DropOption } from './pageDrag';

/** The root's page commands that the sidebar's Pages view calls. */
export interface SidebarPageHandlers {
  /** Rebuilds the active document in this order (a number may repeat) and shows `focus`. */
  onReorderPages(order: number[], focus: number): void;
  /** Moves or copies a page of one open document into another. */
  onTransferPage(sourceTabId: string, page: number, targetTabId: string, option: DropOption | null): void;
  onInsertBlankAt(page: number): void;
  /** Asks first. */
  onDeletePageAt(page: number): void;
  onRotatePageAt(page: number, degrees: number): void;
  onPrintDocument(): void;
}

export interface OutlineRow {
  title: string;
  /** 1-based; null when the bookmark's destination cannot be resolved. */
  pageNumber: number | null;
}
