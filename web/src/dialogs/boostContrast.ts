// Before the in-page OCR engine reads a page, the page image is turned grey
// and its contrast raised, which helps it on pale scans.

const GAIN = 1.45;

/** The grey level of one pixel after the boost, before it is stored as a byte. */
export function boostedLevel(red: number, green: number, blue: number): number {
  const luminance = 0.299 * red + 0.587 * green + 0.114 * blue;
  return Math.min(255, Math.max(0, luminance * GAIN + 128 * (1 - GAIN)));
}

/**
 * Boosts RGBA pixels in place; alpha stays. A clamped byte array rounds
 * halves to the even neighbour on store, which is the rounding wanted.
 */
export function boostPixels(data: Uint8ClampedArray): void {
  for (let i = 0; i + 3 < data.length; i += 4) {
    const v = boostedLevel(data[i], data[i + 1], data[i + 2]);
    data[i] = v;
    data[i + 1] = v;
    data[i + 2] = v;
  }
}

/** Boosts the canvas's picture in place; a canvas without a 2D context is left alone. */
export function boostContrast(canvas: HTMLCanvasElement): void {
  const context = canvas.getContext('2d');
  if (!context || canvas.width === 0 || canvas.height === 0) return;
  const image = context.getImageData(0, 0, canvas.width, canvas.height);
  boostPixels(image.data);
  context.putImageData(image, 0, 0);
}
