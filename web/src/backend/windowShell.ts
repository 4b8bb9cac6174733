// The main window's own switches, as the page may use them.
import { invoke, isDesktopShell } from './bridge';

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
