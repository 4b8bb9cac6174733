import { LoaderCircle } from 'lucide-react';
import { useAppStore } from '../state/store';

/** Covers the window and takes every mouse event while a command runs. */
export function BusyOverlay() {
  const message = useAppStore((s) => s.busyMessage);
  if (message === null) return null;
  return (
    <div className="rz-busy-backdrop rz-busy" data-testid="busy-overlay">
      <div className="rz-busy-panel">
        <LoaderCircle size={22} className="rz-spin rz-busy-spinner" />
        <span data-testid="busy-message">{message}</span>
      </div>
    </div>
  );
}

/** The message at the bottom right; the store clears it after its time. */
export function Toast() {
  const toast = useAppStore((s) => s.toast);
  if (!toast) return null;
  return (
    <div className={`rz-toast rz-toast-${toast.type} rz-keep-dark`} data-testid="toast" data-type={toast.type} role="status">
      {toast.message}
    </div>
  );
}
