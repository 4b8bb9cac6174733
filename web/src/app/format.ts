// Sizes as the page writes them.

/** Bytes below 1 KB, one decimal of KB below 1 MB, else two decimals of MB. */
export function formatFileSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1048576) return `${(bytes / 1024).toFixed(1)} KB`;
  return `${(bytes / 1048576).toFixed(2)} MB`;
}

/** " (15.0 MB)" after a download button; empty when the size is unknown or not above 0. */
export function formatDownloadSize(bytes: number | null | undefined): string {
  if (typeof bytes !== 'number' || !(bytes > 0)) return '';
  return ` (${(bytes / 1048576).toFixed(1)} MB)`;
}
