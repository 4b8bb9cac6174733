export { invoke, isDesktopShell, listenShellEvent, NO_SHELL_MESSAGE } from './bridge';
export type { ShellBridge } from './bridge';
export { backendApi } from './api';
export type { BackendApi } from './api';
export {
  folderOfPath,
  pickFolder,
  pickImageFiles,
  pickPdfFiles,
  pickSavePath,
  pickSupportedFiles,
  setSaveFolderSource,
  SUPPORTED_FILE_FILTERS,
} from './pickers';
export type { DialogFilter } from './pickers';
export { statFile } from './files';
export type { FileVersion } from './files';
export { withWorkingPdf } from './workingPdf';
export type { WorkingPdfSource } from './workingPdf';
export { openExternalLink, USER_GUIDE_ADDRESS } from './links';
export { APP_VERSION, checkForUpdate } from './updates';
export { releaseFreedMemory } from './memory';
export { destroyWindow, onCloseRequested, printWindowPage, setWindowFullScreen } from './window';
export * from './records';
