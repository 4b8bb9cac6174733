// Memory the page has let go of, given back by the window's web process.

declare global {
  interface Window {
    __ROVOZIROV_RELEASE__?: () => void;
  }
}

/**
 * Tells the window's web process that the page has just let go of much
 * memory (a document replaced, a run through many pages ended). It gives back
 * what it can once the page has been quiet a moment, so a burst of calls ends
 * in one release. Nothing happens outside the desktop window.
 */
export function releaseFreedMemory(): void {
  const release = typeof window === 'undefined' ? undefined : window.__ROVOZIROV_RELEASE__;
  if (typeof release === 'function') release();
}
