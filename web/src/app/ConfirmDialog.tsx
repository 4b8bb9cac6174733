import { Info, ShieldAlert, TriangleAlert, X } from 'lucide-react';
import { useEffect, useRef } from 'react';
import { useAppStore } from '../state/store';
import type { DialogRequest, DialogVariant } from '../state/types';

const ICONS: Record<DialogVariant, JSX.Element> = {
  danger: <ShieldAlert size={18} className="rz-confirm-icon-danger" />,
  info: <Info size={18} className="rz-confirm-icon-info" />,
  warning: <TriangleAlert size={18} className="rz-confirm-icon-warning" />,
};

function confirmLabel(request: DialogRequest): string {
  return request.confirmLabel ?? (request.hideCancel ? 'OK' : 'Confirm');
}

/** The one confirm dialog; shows the store's `dialog`. */
export function ConfirmDialog() {
  const request = useAppStore((s) => s.dialog);
  const closeDialog = useAppStore((s) => s.closeDialog);
  const confirmRef = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    if (!request) return;
    confirmRef.current?.focus();
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      event.preventDefault();
      closeDialog();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [request, closeDialog]);

  if (!request) return null;
  const variant = request.variant ?? 'warning';
  // The dialog closes first, so its action may open another dialog, a picker or the busy overlay.
  const runAfterClose = async (action?: () => void | Promise<void>) => {
    closeDialog();
    if (action) await action();
  };

  return (
    <div
      className="rz-dialog-backdrop rz-confirm-backdrop"
      data-testid="confirm-dialog"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) closeDialog();
      }}
    >
      <div className="rz-dialog-panel rz-confirm-panel" role="dialog" aria-modal="true" aria-label={request.title}>
        <div className="rz-dialog-titlebar">
          {ICONS[variant]}
          <span className="rz-confirm-title">{request.title}</span>
          <button type="button" className="rz-icon-button" title="Close" data-testid="confirm-close" onClick={closeDialog}>
            <X size={16} />
          </button>
        </div>
        <div className="rz-confirm-body">
          <p className="rz-confirm-message">{request.message}</p>
          {request.details && request.details.length > 0 && (
            <ul className="rz-confirm-details" data-testid="confirm-details">
              {request.details.map((detail, index) => (
                <li key={index}>{detail}</li>
              ))}
            </ul>
          )}
        </div>
        <div className="rz-confirm-footer">
          {!request.hideCancel && (
            <button type="button" className="rz-button" data-testid="confirm-cancel" onClick={closeDialog}>
              {request.cancelLabel ?? 'Cancel'}
            </button>
          )}
          {request.secondaryLabel !== undefined && (
            <button
              type="button"
              className="rz-button rz-button-danger rz-on-solid"
              data-testid="confirm-secondary"
              onClick={() => void runAfterClose(request.onSecondary)}
            >
              {request.secondaryLabel}
            </button>
          )}
          <button
            type="button"
            ref={confirmRef}
            className={`rz-button rz-confirm-ok rz-confirm-ok-${variant} rz-on-solid`}
            data-testid="confirm-ok"
            onClick={() => void runAfterClose(request.onConfirm)}
          >
            {confirmLabel(request)}
          </button>
        </div>
      </div>
    </div>
  );
}
