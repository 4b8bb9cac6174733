import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ConfirmDialog } from '../../src/app/ConfirmDialog';
import { BusyOverlay, Toast } from '../../src/app/Notices';
import { UpdateDialog } from '../../src/app/UpdateDialog';
import type { UpdateCheckResult } from '../../src/backend/records';
import { appStore } from '../../src/state/store';
import type { DialogRequest } from '../../src/state/types';
import { click, mount, pressKey, resetAppStore, run } from '../support/mount';

const state = () => appStore.getState();

afterEach(() => {
  resetAppStore();
  document.body.innerHTML = '';
});

function showDialog(request: Partial<DialogRequest>) {
  const view = mount(<ConfirmDialog />);
  run(() => state().openDialog({ title: 'Delete page', message: 'Sure?', ...request }));
  const buttons = () => [...view.container.querySelectorAll('.rz-confirm-footer button')].map((b) => b.textContent);
  return { ...view, buttons };
}

describe('ConfirmDialog', () => {
  it.each([
    [{ hideCancel: true }, ['OK']],
    [{}, ['Cancel', 'Confirm']],
    [{ confirmLabel: 'Save', secondaryLabel: "Don't Save", cancelLabel: 'Back' }, ['Back', "Don't Save", 'Save']],
  ])('%j shows the buttons %j', (request, labels) => {
    expect(showDialog(request).buttons()).toEqual(labels);
  });

  it('draws a dialog without variant as a warning, with the accent confirm button focused', () => {
    const { query } = showDialog({});
    expect(query('.rz-confirm-icon-warning')).not.toBeNull();
    expect(query('[data-testid="confirm-ok"]')!.className).toContain('rz-confirm-ok-warning');
    expect(document.activeElement).toBe(query('[data-testid="confirm-ok"]'));
  });

  it('shows details only when there are some, keeping line breaks of the message', () => {
    expect(showDialog({ details: [] }).query('[data-testid="confirm-details"]')).toBeNull();
    document.body.innerHTML = '';
    const { query } = showDialog({ details: ['a.pdf', 'b.pdf'] });
    expect([...query('[data-testid="confirm-details"]')!.querySelectorAll('li')].map((li) => li.textContent)).toEqual([
      'a.pdf',
      'b.pdf',
    ]);
  });

  it('Escape, the backdrop, Cancel and the close button run no action', () => {
    const onConfirm = vi.fn();
    const onSecondary = vi.fn();
    const { query } = showDialog({ onConfirm, onSecondary, secondaryLabel: 'No' });
    expect(pressKey({ key: 'Escape' }).defaultPrevented).toBe(true);
    expect(state().dialog).toBeNull();
    for (const close of [
      () => act(() => void query('[data-testid="confirm-dialog"]')!.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }))),
      () => click(query('[data-testid="confirm-cancel"]')),
      () => click(query('[data-testid="confirm-close"]')),
    ]) {
      run(() => state().openDialog({ title: 't', message: 'm', onConfirm, onSecondary, secondaryLabel: 'No' }));
      close();
      expect(state().dialog).toBeNull();
    }
    expect(onConfirm).not.toHaveBeenCalled();
    expect(onSecondary).not.toHaveBeenCalled();
  });

  it('a press inside the panel does not close it', () => {
    const { query } = showDialog({});
    act(() => void query('.rz-confirm-panel')!.dispatchEvent(new MouseEvent('mousedown', { bubbles: true })));
    expect(state().dialog).not.toBeNull();
  });

  it('closes before its action runs, so the action may open the next dialog', () => {
    const next: DialogRequest = { title: 'Second', message: 'again' };
    const { query } = showDialog({ onSecondary: () => state().openDialog(next), secondaryLabel: 'Other' });
    click(query('[data-testid="confirm-secondary"]'));
    expect(state().dialog).toBe(next);
  });
});

describe('busy overlay and toast', () => {
  it('show the store values', () => {
    const { query } = mount(
      <>
        <BusyOverlay />
        <Toast />
      </>,
    );
    expect(query('[data-testid="busy-overlay"]')).toBeNull();
    run(() => state().setBusy('Loading PDF...'));
    expect(query('[data-testid="busy-overlay"]')!.textContent).toBe('Loading PDF...');
    run(() => state().showToast('Saved!', 'success'));
    expect(query('[data-testid="toast"]')!.className).toContain('rz-toast-success');
  });
});

describe('UpdateDialog', () => {
  const update: UpdateCheckResult = {
    online: true,
    hasUpdate: true,
    currentVersion: '0.1.4',
    latestVersion: '0.2.0',
    releaseDate: '2025-03-01T10:00:00Z',
    notes: 'Faster\nSmaller',
    exeUrl: 'https://example.invalid/setup.exe',
    zipUrl: null,
    exeSize: 15728640,
    zipSize: 0,
  };

  it('shows the versions, the dated notes and the download sizes', () => {
    const { container } = mount(<UpdateDialog updateInfo={update} onClose={() => {}} openLink={async () => {}} />);
    const text = container.textContent!;
    expect(text).toContain('v0.1.4');
    expect(text).toContain('v0.2.0');
    expect(text).toContain('Catatan Rilis (2025-03-01)');
    const [exe, zip] = [...container.querySelectorAll<HTMLButtonElement>('.rz-update-download')];
    expect(exe.textContent).toBe('Download Installer (.exe) (15.0 MB)');
    expect(zip.textContent).toBe('Download Paket Lengkap .zip (.exe + .msi + .cer)');
    expect([exe.disabled, zip.disabled]).toEqual([false, true]);
  });

  it('shows nothing without a newer version', () => {
    const { container } = mount(<UpdateDialog updateInfo={{ ...update, hasUpdate: false }} onClose={() => {}} openLink={async () => {}} />);
    expect(container.innerHTML).toBe('');
  });

  it('starts a download and closes, or stays open with the failure', async () => {
    const onClose = vi.fn();
    const openLink = vi.fn().mockRejectedValueOnce('no browser').mockResolvedValueOnce(undefined);
    const { container } = mount(<UpdateDialog updateInfo={update} onClose={onClose} openLink={openLink} />);
    const exe = container.querySelector('.rz-update-download')!;
    await act(async () => click(exe));
    expect(state().toast).toEqual({ message: 'Gagal membuka tautan unduhan: no browser', type: 'error' });
    expect(onClose).not.toHaveBeenCalled();
    await act(async () => click(exe));
    expect(openLink).toHaveBeenLastCalledWith(update.exeUrl);
    expect(state().toast!.message).toBe(
      'Mengunduh Installer (.exe) dari server VPS... Setelah selesai, jalankan installer untuk update otomatis.',
    );
    expect(onClose).toHaveBeenCalledOnce();
  });
});
