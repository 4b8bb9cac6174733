import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { AppRoot } from './app/AppRoot';
import { backendApi } from './backend';
import type { BackendApi } from './backend';
import { applyTheme, loadDarkMode } from './state/theme';
import { configurePdfJs } from './viewer/pdfjs';
import './index.css';

declare global {
  interface Window {
    /** The command client, reachable from the window's end-to-end tests. */
    rovozirovBackend: BackendApi;
  }
}

window.rovozirovBackend = backendApi;

// Before the first paint, so a light-theme user never sees a dark flash.
applyTheme(loadDarkMode());
configurePdfJs();

const rootElement = document.getElementById('root');
if (rootElement) {
  createRoot(rootElement).render(
    <StrictMode>
      <AppRoot />
    </StrictMode>,
  );
}
