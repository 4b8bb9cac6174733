// The page's own window: its close button, closing it, full screen.
import { invoke, isDesktopShell, listenShellEvent } from './bridge';

/**
 * While a handler is installed, the window's close button only tells the page
 * (the page decides whether to close); the answer removes the handler.
 */
export function onCloseRequested(handler: () => void): () => void {
  return listenShellEvent('close-requested', () => handler());
}

/** Closes the window without asking, which ends the program. */
export async function destroyWindow(): Promise<void> {
  await invoke('plugin:window|destroy', {});
}

/**
 * Prints what the page shows (its print style sheet applied) after the
 * window's print dialog. Answers once printing has ended: true when printed,
 * false when the user cancelled.
 */
export async function printWindowPage(): Promise<boolean> {
  return (await invoke<boolean>('plugin:webview|print', {})) === true;
}

/**
 * Full screen for the presentation: the shell's window in the desktop
 * application, the web view's own full screen in a plain browser. Failures
 * are the caller's to ignore.
 */
export async function setWindowFullScreen(on: boolean): Promise<void> {
  if (isDesktopShell()) {
    await invoke('plugin:window|set_fullscreen', { value: on });
    return;
  }
  if (on) {
    if (!document.fullscreenElement) await document.documentElement.requestFullscreen();
  } else if (document.fullscreenElement) {
    await document.exitFullscreen();
  }
}
