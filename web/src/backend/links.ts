import { invoke, isDesktopShell } from './bridge';

/** Where the Help tab's "User Guide" points. */
export const USER_GUIDE_ADDRESS = 'https://rovozirov.app/user-guide';

/**
 * Opens a web address in the user's browser. In the window the back end does
 * it (and refuses anything but http and https); a rejection reaches the caller.
 */
export async function openExternalLink(url: string): Promise<void> {
  if (isDesktopShell()) {
    await invoke('open_external_url', { url });
    return;
  }
  window.open(url, '_blank', 'noopener,noreferrer');
}
