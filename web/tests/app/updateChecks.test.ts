import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { UpdateCheckResult } from '../../src/backend/records';
import { checkForUpdateNow, scheduleStartupCheck, UPDATE_CHECK_DELAY_MS } from '../../src/app/updateChecks';
import { createAppStore } from '../../src/state/store';

const answer = (online: boolean, hasUpdate: boolean): UpdateCheckResult => ({
  online,
  hasUpdate,
  currentVersion: '0.1.4',
  latestVersion: hasUpdate ? '0.2.0' : '0.1.4',
  releaseDate: null,
  notes: null,
  exeUrl: null,
  zipUrl: null,
  exeSize: null,
  zipSize: null,
});

function deps(result: UpdateCheckResult | Error, online = true) {
  return {
    checkForUpdate: vi.fn(() => (result instanceof Error ? Promise.reject(result) : Promise.resolve(result))),
    isOnline: () => online,
    showUpdate: vi.fn(),
  };
}

describe('start-up check', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('asks after the delay and shows only a newer version', async () => {
    const found = deps(answer(true, true));
    scheduleStartupCheck(found);
    await vi.advanceTimersByTimeAsync(UPDATE_CHECK_DELAY_MS - 1);
    expect(found.checkForUpdate).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(found.showUpdate).toHaveBeenCalledWith(answer(true, true));

    for (const quiet of [deps(answer(true, false)), deps(answer(false, true)), deps(new Error('x'))]) {
      scheduleStartupCheck(quiet);
      await vi.advanceTimersByTimeAsync(UPDATE_CHECK_DELAY_MS);
      expect(quiet.showUpdate).not.toHaveBeenCalled();
    }
  });

  it('does not ask while offline or once cancelled', async () => {
    const offline = deps(answer(true, true), false);
    scheduleStartupCheck(offline);
    const cancelled = deps(answer(true, true));
    scheduleStartupCheck(cancelled)();
    await vi.advanceTimersByTimeAsync(UPDATE_CHECK_DELAY_MS);
    expect(offline.checkForUpdate).not.toHaveBeenCalled();
    expect(cancelled.checkForUpdate).not.toHaveBeenCalled();
  });
});

describe('manual check', () => {
  it.each([
    ['offline', deps(answer(true, true), false), { message: 'Tidak terhubung ke internet — tidak dapat memeriksa update.', type: 'info' }],
    ['up to date', deps(answer(true, false)), { message: 'RovoziRov Anda sudah versi terbaru (v0.1.4).', type: 'success' }],
    [
      'server unreachable',
      deps(answer(false, false)),
      {
        message: 'Server pembaruan tidak dapat dijangkau (sedang offline atau server belum meng-upload latest.json).',
        type: 'info',
      },
    ],
    ['failing', deps(new Error('timeout')), { message: 'Gagal memeriksa update: timeout', type: 'error' }],
    ['newer version', deps(answer(true, true)), null],
  ])('%s', async (_label, checkDeps, toast) => {
    const store = createAppStore({ storage: null });
    await checkForUpdateNow(store, checkDeps);
    expect(store.getState().toast).toEqual(toast);
    expect(store.getState().busyMessage).toBeNull();
    expect(checkDeps.showUpdate).toHaveBeenCalledTimes(toast === null ? 1 : 0);
  });
});
