// Sizes as the page writes them.

/** Bytes below 1 KB, one decimal of KB below 1 MB, else two decimals of MB. */
export function formatFileSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1048576) return `${(bytes / 1024).toFixed(1)} KB`;
  return `${(bytes / 1048576).toFixed(2)} MB`;
}

/**
 * Sizes past this belong to no real download: a manifest's placeholder (such as
 * 2^64 - 1) or mistake, which reads as unknown rather than as millions of MB.
 */
export const LARGEST_DOWNLOAD_BYTES = 1024 ** 4;

/** " (15.0 MB)" after a download button; empty when the size is unknown, not above 0 or past any real download. */
export function formatDownloadSize(bytes: number | null | undefined): string {
  if (typeof bytes !== 'number' || !(bytes > 0) || !(bytes <= LARGEST_DOWNLOAD_BYTES)) return '';
  return ` (${(bytes / 1048576).toFixed(1)} MB)`;
}
