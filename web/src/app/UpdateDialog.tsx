import { Download, FolderArchive, RefreshCw, Sparkles, X } from 'lucide-react';
import type { UpdateCheckResult } from '../backend/records';
import { useAppStore } from '../state/store';
import { errorText } from '../shared/errorText';
import { formatDownloadSize } from '../shared/format';

export interface UpdateDialogProps {
  updateInfo: UpdateCheckResult | null;
  onClose: () => void;
  /** Opens a download address in the browser. */
  openLink: (url: string) => Promise<void>;
}

/** The notice that a newer version can be downloaded; only its own buttons close it. */
export function UpdateDialog({ updateInfo, onClose, openLink }: UpdateDialogProps) {
  const showToast = useAppStore((s) => s.showToast);
  if (!updateInfo || !updateInfo.hasUpdate) return null;

  const download = async (url: string | null, label: string) => {
    if (!url) return;
    try {
      await openLink(url);
    } catch (error) {
      showToast('Gagal membuka tautan unduhan: ' + errorText(error), 'error');
      return;
    }
    showToast(
      `Mengunduh ${label} dari server VPS... Setelah selesai, jalankan installer untuk update otomatis.`,
      'success',
    );
    onClose();
  };

  return (
    <div className="rz-dialog-backdrop" data-testid="update-dialog">
      <div className="rz-dialog-panel" role="dialog" aria-modal="true">
        <div className="rz-dialog-titlebar">
          <Sparkles size={18} className="rz-accent-text" />
          <span className="rz-confirm-title">Pembaruan RovoziRov Tersedia</span>
          <button type="button" className="rz-icon-button" title="Close" onClick={onClose}>
            <X size={16} />
          </button>
        </div>
        <div className="rz-update-body">
          <div className="rz-update-versions">
            <div>
              <div className="rz-update-caption">Versi Terpasang</div>
              <div className="rz-mono">v{updateInfo.currentVersion}</div>
            </div>
            <RefreshCw size={16} />
            <div>
              <div className="rz-update-caption">Versi Terbaru</div>
              <div className="rz-mono">v{updateInfo.latestVersion}</div>
            </div>
          </div>
          {updateInfo.notes && (
            <div className="rz-update-notes">
              <div className="rz-update-caption">
                Catatan Rilis{updateInfo.releaseDate ? ` (${updateInfo.releaseDate.slice(0, 10)})` : ''}
              </div>
              <div className="rz-update-notes-text">{updateInfo.notes}</div>
            </div>
          )}
          <p>Pilih format unduhan:</p>
          <button
            type="button"
            className="rz-button rz-update-download"
            disabled={!updateInfo.exeUrl}
            onClick={() => void download(updateInfo.exeUrl, 'Installer (.exe)')}
          >
            <Download size={16} />
            {'Download Installer (.exe)' + formatDownloadSize(updateInfo.exeSize)}
          </button>
          <button
            type="button"
            className="rz-button rz-update-download"
            disabled={!updateInfo.zipUrl}
            onClick={() => void download(updateInfo.zipUrl, 'Paket Lengkap (.zip)')}
          >
            <FolderArchive size={16} />
            {'Download Paket Lengkap .zip (.exe + .msi + .cer)' + formatDownloadSize(updateInfo.zipSize)}
          </button>
        </div>
        <div className="rz-confirm-footer">
          <button type="button" className="rz-button" onClick={onClose}>
            Nanti
          </button>
        </div>
      </div>
    </div>
  );
}
