import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode, type RefObject } from 'react';
import {
  backendApi,
  checkForUpdate,
  destroyWindow,
  isDesktopShell,
  onCloseRequested,
  openExternalLink,
  pickImageFiles,
  pickPdfFiles,
  pickSavePath,
  statFile,
} from '../backend';
import type { UpdateCheckResult } from '../backend/records';
import { DialogHost } from '../dialogs/DialogHost';
import { createWindowExportCommands, type ExportCommands } from '../exports';
import { RibbonHeader } from '../header/RibbonHeader';
import { TabStrip } from '../header/TabStrip';
import { StatusBar } from '../panels/StatusBar';
import { PageViewer } from '../viewer/PageViewer';
import { RedactionPanel } from '../redaction/RedactionPanel';
import { LeftSidebar } from '../sidebar/LeftSidebar';
import { SplitPane } from '../split/SplitPane';
import type { OutlineEntry } from '../viewer/documentFacts';
import type { ThumbnailMap } from '../viewer/useOpenDocument';
import { PresentationMode } from '../viewer/PresentationMode';
import { finishTyping } from '../viewer/editingSession';
import { selectActiveTab } from '../state/selectors';
import { appStore, useAppStore } from '../state/store';
import { applyTheme } from '../state/theme';
import { ConfirmDialog } from './ConfirmDialog';
import { createDocumentCommands } from './documentCommands';
import { createPageOperations, type PageOperations } from './pageOperations';
import { createPageTransfer, type TransferPage } from './pageTransfer';
import { displayedPageShape, renderPagesAsJpegs } from './pdfPages';
import { BusyOverlay, Toast } from './Notices';
import { decideShortcut, isTextField, type ShortcutHandlers } from './shortcuts';
import { UpdateDialog } from './UpdateDialog';
import { checkForUpdateNow, scheduleStartupCheck, type UpdateCheckDeps } from './updateChecks';

/** The page handlers on a given tab, as the sidebar and the split pane call them. */
export interface PageHandlers {
  transferPage: TransferPage;
  reorderPages: PageOperations['reorderPagesOfTab'];
  rotatePage: PageOperations['rotatePageOfTab'];
  deletePage: PageOperations['deletePageOfTab'];
}

declare global {
  interface Window {
    /** The export commands, reachable from the end-to-end tests. */
    rovozirovExports?: ExportCommands;
    /** The page handlers, reachable from the end-to-end tests before the thumbnails that call them exist. */
    rovozirovPages?: PageHandlers;
  }
}

function newMarkId(): string {
  return typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function'
    ? crypto.randomUUID()
    : `mark-${Date.now().toString(36)}-${Math.random().toString(36).slice(2)}`;
}

/** Opens a tool dialog, only while a document is open. */
function openToolDialog(id: 'compress' | 'convertWord' | 'convertExcel' | 'convertPpt') {
  const state = appStore.getState();
  if (state.getActiveTab()) state.setActiveModal(id);
}

/** A file input the root opens from its commands; hands on the first file chosen. */
function HiddenFileInput(props: {
  inputRef: RefObject<HTMLInputElement>;
  accept: string;
  testId: string;
  onFile: (file: File) => void;
}) {
  return (
    <input
      ref={props.inputRef}
      type="file"
      accept={props.accept}
      hidden
      data-testid={props.testId}
      onChange={(event) => {
        const input = event.currentTarget;
        const file = input.files?.[0];
        // Emptied at once, so that choosing the same file again is a change again.
        input.value = '';
        if (file) props.onFile(file);
      }}
    />
  );
}

/** The main document area: the sidebar and the viewer, and the drop target of pages dragged from the split pane. */
function DocumentArea({ sidebar, children }: { sidebar: ReactNode; children: ReactNode }) {
  const tabId = useAppStore((s) => selectActiveTab(s)?.id ?? null);
  const tabName = useAppStore((s) => selectActiveTab(s)?.fileName ?? '');
  const isSplit = useAppStore((s) => s.splitTabId !== null);
  const dropTarget = useAppStore((s) => s.hoveredDropTabId !== null && s.hoveredDropTabId === s.activeTabId);
  const dropAttributes = isSplit && tabId ? { 'data-tab-id': tabId, 'data-tab-name': tabName } : {};
  return (
    <div className={`rz-document-area${dropTarget ? ' rz-drop-ring' : ''}`} data-testid="document-area" {...dropAttributes}>
      {sidebar}
      <main className="rz-viewer-slot" data-testid="viewer-slot">
        {children}
      </main>
      {dropTarget && <div className="rz-drop-caption">Drop here to move page to {tabName}</div>}
    </div>
  );
}

/**
 * The application root: lays out every part of the window, applies the
 * theme, and holds the document commands, the keyboard shortcuts, the
 * window's close guard and the update checks.
 */
export function AppRoot() {
  const darkMode = useAppStore((s) => s.darkMode);
  const pdfInputRef = useRef<HTMLInputElement>(null);
  const imageInputRef = useRef<HTMLInputElement>(null);
  // The viewer's canvas of the current page, as it last drew it.
  const pageCanvasRef = useRef<HTMLCanvasElement | null>(null);
  const [updateInfo, setUpdateInfo] = useState<UpdateCheckResult | null>(null);
  // What the viewer last made of a document, and whose it is, for the sidebar.
  const [thumbnails, setThumbnails] = useState<{ of: string | null; map: ThumbnailMap }>({ of: null, map: {} });
  const [outline, setOutline] = useState<{ of: string | null; entries: OutlineEntry[] }>({ of: null, entries: [] });
  const onThumbnailsReady = useCallback((map: ThumbnailMap, of: string | null) => setThumbnails({ of, map }), []);
  const onOutlineReady = useCallback((entries: OutlineEntry[], of: string | null) => setOutline({ of, entries }), []);
  // The tab whose document the viewer has put on screen; the sidebar lists its pages in full only then.
  const [shownTabId, setShownTabId] = useState<string | null>(null);

  useEffect(() => {
    applyTheme(darkMode);
  }, [darkMode]);

  const commands = useMemo(
    () =>
      createDocumentCommands({
        store: appStore,
        api: backendApi,
        pickPdfFiles,
        pickSavePath,
        statFile,
        isDesktopShell,
        choosePdfInBrowser: () => pdfInputRef.current?.click(),
        destroyWindow,
        finishTyping,
      }),
    [],
  );

  const exportCommands = useMemo(
    () =>
      createWindowExportCommands({
        store: appStore,
        api: backendApi,
        isDesktopShell,
        pickSavePath,
        pickImageFiles,
        openFilePath: commands.openWrittenFile,
        pageCanvas: () => pageCanvasRef.current,
        chooseImageFile: () => imageInputRef.current?.click(),
        finishTyping,
      }),
    [commands],
  );
  const handlePrintDocument = useCallback(() => void exportCommands.printDocument(), [exportCommands]);
  useEffect(() => {
    window.rovozirovExports = exportCommands;
    return () => {
      delete window.rovozirovExports;
    };
  }, [exportCommands]);
  const pages = useMemo(
    () => createPageOperations({ store: appStore, api: backendApi, pickPdfFiles, pageShape: displayedPageShape }),
    [],
  );
  const transferPage = useMemo(
    () => createPageTransfer({ store: appStore, api: backendApi, renderPagesAsJpegs, newId: newMarkId }),
    [],
  );
  useEffect(() => {
    window.rovozirovPages = {
      transferPage,
      reorderPages: pages.reorderPagesOfTab,
      rotatePage: pages.rotatePageOfTab,
      deletePage: pages.deletePageOfTab,
    };
    return () => {
      delete window.rovozirovPages;
    };
  }, [pages, transferPage]);

  const updateDeps = useMemo<UpdateCheckDeps>(
    () => ({ checkForUpdate, isOnline: () => navigator.onLine, showUpdate: setUpdateInfo }),
    [],
  );
  const onCheckUpdate = useCallback(() => void checkForUpdateNow(appStore, updateDeps), [updateDeps]);

  const shortcutHandlers: ShortcutHandlers = {
    toggleFullScreen: () => appStore.getState().setFullScreen(!appStore.getState().isFullScreen),
    save: () => void commands.saveDocument(),
    saveAs: () => void commands.saveAsDocument(),
    open: () => void commands.openPdf(),
    print: handlePrintDocument,
    find: () => appStore.getState().setSidebarMode('search'),
    undo: () => {
      finishTyping();
      appStore.getState().undo();
    },
    redo: () => {
      finishTyping();
      appStore.getState().redo();
    },
    zoomBy: (delta) => {
      const tab = appStore.getState().getActiveTab();
      if (tab) appStore.getState().setZoom(tab.zoom + delta);
    },
    zoomReset: () => appStore.getState().setZoom(1),
  };
  // The listener is installed once and always calls the handlers of the latest render.
  const handlersRef = useRef(shortcutHandlers);
  handlersRef.current = shortcutHandlers;

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      const state = appStore.getState();
      const decision = decideShortcut(event, {
        hasActiveTab: state.getActiveTab() !== null,
        isFullScreen: state.isFullScreen,
        isBusy: state.busyMessage !== null,
        inTextField: isTextField(event.target instanceof Element ? event.target : document.activeElement),
      });
      if (!decision) return;
      event.preventDefault();
      if (decision.run) decision.shortcut.run(handlersRef.current);
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, []);

  useEffect(() => {
    if (!isDesktopShell()) return undefined;
    return onCloseRequested(() => commands.requestCloseWindow());
  }, [commands]);

  useEffect(() => {
    if (!isDesktopShell()) return undefined;
    return scheduleStartupCheck(updateDeps);
  }, [updateDeps]);

  return (
    <div className="rz-app-shell" data-testid="app-shell">
      <HiddenFileInput
        inputRef={pdfInputRef}
        accept="application/pdf"
        testId="pdf-file-input"
        onFile={(file) => void commands.openPickedFile(file)}
      />
      <HiddenFileInput
        inputRef={imageInputRef}
        accept="image/png,image/jpeg"
        testId="image-file-input"
        onFile={(file) => void exportCommands.placeImageFile(file)}
      />
      <RibbonHeader
        onOpenPdf={() => void commands.openPdf()}
        onNewBlankPdf={() => void commands.newBlankPdf()}
        onSaveDocument={() => void commands.saveDocument()}
        onSaveAsDocument={() => void commands.saveAsDocument()}
        onPrintDocument={handlePrintDocument}
        onExportRtf={() => void exportCommands.exportRtf()}
        onExportText={() => void exportCommands.exportText()}
        onExportPdfA={(label) => void exportCommands.exportPdfA(label)}
        onExportPagePng={() => void exportCommands.exportPagePng()}
        onImagesToPdf={() => void exportCommands.imagesToPdf()}
        onInsertImageToPage={exportCommands.insertImageToPage}
        onQuickRotate={(degrees) => void pages.rotateActivePage(null, degrees)}
        onQuickDeletePage={() => pages.deleteActivePage(null)}
        onQuickInsertBlank={() => void pages.insertBlankPage(null)}
        onInsertFromFile={() => void pages.insertFromFiles()}
        onCompress={() => openToolDialog('compress')}
        onExportDocx={() => openToolDialog('convertWord')}
        onExportCsv={() => openToolDialog('convertExcel')}
        onExportPptOutline={() => openToolDialog('convertPpt')}
        onCheckUpdate={onCheckUpdate}
      />
      <TabStrip onOpenPdf={() => void commands.openPdf()} onRequestCloseTab={commands.requestCloseTab} />
      <div className="rz-main-row">
        <DocumentArea
          sidebar={
            <LeftSidebar
              thumbnails={thumbnails.map}
              thumbnailsOf={thumbnails.of}
              outline={outline.entries}
              outlineOf={outline.of}
              shownTabId={shownTabId}
              onReorderPages={(order, focus) => void pages.reorderActivePages(order, focus)}
              onTransferPage={(source, page, target, option) => void transferPage(source, page, target, option)}
              onInsertBlankAt={(page) => void pages.insertBlankPage(page)}
              onDeletePageAt={(page) => pages.deleteActivePage(page)}
              onRotatePageAt={(page, degrees) => void pages.rotateActivePage(page, degrees)}
              onPrintDocument={handlePrintDocument}
            />
          }
        >
          <PageViewer
            onThumbnailsReady={onThumbnailsReady}
            onOutlineReady={onOutlineReady}
            onDocumentShown={setShownTabId}
            onOpenPdf={() => void commands.openPdf()}
            onNewBlankPdf={() => void commands.newBlankPdf()}
            onImagesToPdf={() => void exportCommands.imagesToPdf()}
            canvasRefOut={pageCanvasRef}
          />
        </DocumentArea>
        <SplitPane
          onReorderPages={(tabId, order, focus) => void pages.reorderPagesOfTab(tabId, order, focus)}
          onTransferPage={(source, page, target, option) => void transferPage(source, page, target, option)}
          onRotatePage={(tabId, page, degrees) => void pages.rotatePageOfTab(tabId, page, degrees)}
          onDeletePage={pages.deletePageOfTab}
        />
        <RedactionPanel onApplyRedactions={() => commands.saveDocument()} />
      </div>
      <StatusBar />
      {/* The tool dialogs, then PresentationMode, before the notices. */}
      <DialogHost
        onReloadActive={commands.reloadActive}
        onOpenFilePath={commands.openWrittenFile}
        onFilesWritten={commands.filesWritten}
      />
      <PresentationMode />
      <UpdateDialog updateInfo={updateInfo} onClose={() => setUpdateInfo(null)} openLink={openExternalLink} />
      <ConfirmDialog />
      <BusyOverlay />
      <Toast />
    </div>
  );
}
