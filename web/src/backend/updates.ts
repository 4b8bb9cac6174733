import { invoke, isDesktopShell } from './bridge';
import type { UpdateCheckResult } from './records';

/** The version the update check compares against; the window's own version. */
export const APP_VERSION = '0.1.4';

/** Asks the back end for a newer release; a plain browser is always "offline". */
export async function checkForUpdate(): Promise<UpdateCheckResult> {
  if (!isDesktopShell()) {
    return {
      online: false,
      hasUpdate: false,
      currentVersion: APP_VERSION,
      latestVersion: null,
      releaseDate: null,
      notes: null,
      exeUrl: null,
      zipUrl: null,
      exeSize: null,
      zipSize: null,
    };
  }
  return invoke<UpdateCheckResult>('check_app_update', {});
}
