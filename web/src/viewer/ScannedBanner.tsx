import { ScanText, X } from 'lucide-react';

interface ScannedBannerProps {
  onRunOcr: () => void;
  onDismiss: () => void;
}

/** The suggestion to run OCR on a document that seems to be page pictures only. */
export function ScannedBanner({ onRunOcr, onDismiss }: ScannedBannerProps) {
  return (
    <div className="rz-viewer-bar rz-scanned-banner rz-keep-dark" data-testid="scanned-banner">
      <ScanText size={18} className="rz-scanned-icon" />
      <span className="rz-scanned-text">
        This document was detected as a <b>scanned / image-only PDF</b> (text is not selectable). Use <b>OCR</b> to
        recognize its text.
      </span>
      <button type="button" className="rz-button rz-button-primary rz-on-solid" onClick={onRunOcr}>
        Run OCR
      </button>
      <button type="button" className="rz-button" onClick={onDismiss}>
        Later
      </button>
      <button type="button" className="rz-icon-button" title="Dismiss suggestion" onClick={onDismiss}>
        <X size={16} />
      </button>
    </div>
  );
}
