// The two update checks: a silent one shortly after start (in the window
// only), and the one the user asks for, which always says how it went.
import type { UpdateCheckResult } from '../backend/records';
import type { AppStore } from '../state/store';
import { errorText } from '../shared/errorText';

export const UPDATE_CHECK_DELAY_MS = 2500;

export interface UpdateCheckDeps {
  checkForUpdate(): Promise<UpdateCheckResult>;
  isOnline(): boolean;
  /** Shows the update notice. */
  showUpdate(result: UpdateCheckResult): void;
}

/** Schedules the start-up check; the answer cancels it. */
export function scheduleStartupCheck(deps: UpdateCheckDeps): () => void {
  const timer = setTimeout(() => {
    if (!deps.isOnline()) return;
    deps.checkForUpdate().then(
      (result) => {
        if (result.online && result.hasUpdate) deps.showUpdate(result);
      },
      () => {
        // Silent: the user did not ask.
      },
    );
  }, UPDATE_CHECK_DELAY_MS);
  return () => clearTimeout(timer);
}

export async function checkForUpdateNow(store: AppStore, deps: UpdateCheckDeps): Promise<void> {
  const { showToast, setBusy } = store.getState();
  if (!deps.isOnline()) {
    showToast('Tidak terhubung ke internet — tidak dapat memeriksa update.', 'info');
    return;
  }
  setBusy('Memeriksa pembaruan dari server...');
  try {
    const result = await deps.checkForUpdate();
    if (result.online && result.hasUpdate) deps.showUpdate(result);
    else if (result.online) showToast(`RovoziRov Anda sudah versi terbaru (v${result.currentVersion}).`, 'success');
    else
      showToast(
        'Server pembaruan tidak dapat dijangkau (sedang offline atau server belum meng-upload latest.json).',
        'info',
      );
  } catch (error) {
    showToast('Gagal memeriksa update: ' + errorText(error), 'error');
  } finally {
    setBusy(null);
  }
}
