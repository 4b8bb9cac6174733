import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { AppRoot } from './app/AppRoot';
import { backendApi, folderOfPath, setSaveFolderSource } from './backend';
import type { BackendApi } from './backend';
import { selectActiveTab } from './state/selectors';
import { appStore, type AppStore } from './state/store';
import { applyTheme } from './state/theme';
import { configurePdfJs, sharedPdfWorker } from './shared/pdfjs';
import { renderScheduler, type RenderScheduler } from './viewer/renderScheduler';
import './index.css';

declare global {
  interface Window {
    /** The command client, reachable from the window's end-to-end tests. */
    rovozirovBackend: BackendApi;
    /** The application store (getState, setState, subscribe), for the same tests. */
    rovozirovStore: AppStore;
    /** The page drawing queue, whose work the same tests wait to see come to rest. */
    rovozirovRendering: RenderScheduler;
  }
}

window.rovozirovBackend = backendApi;
window.rovozirovStore = appStore;
window.rovozirovRendering = renderScheduler;

// Save dialogs open in the folder of the document being worked on.
setSaveFolderSource(() => folderOfPath(selectActiveTab(appStore.getState())?.filePath ?? ''));

// Before the first paint, so a light-theme user never sees a dark flash.
applyTheme(appStore.getState().darkMode);
configurePdfJs();
// The viewer's worker starts with the window, so the first document opens without waiting for it.
sharedPdfWorker();

const rootElement = document.getElementById('root');
if (rootElement) {
  createRoot(rootElement).render(
    <StrictMode>
      <AppRoot />
    </StrictMode>,
  );
}
