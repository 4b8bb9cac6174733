// The colour around a block of page text, read from the drawn page, so the
// cover over retyped text matches the paper (or the band) it sits on.

export interface PixelSource {
  width: number;
  height: number;
  getContext(kind: '2d', options?: { willReadFrequently?: boolean }): {
    getImageData(x: number, y: number, w: number, h: number): { data: ArrayLike<number> };
  } | null;
}

const WHITE = '#FFFFFF';

/** The median colour of 36 pixels on a frame 2 pixels outside the box. */
export function sampleBackgroundColor(
  canvas: PixelSource | null | undefined,
  box: { x: number; y: number; width: number; height: number },
): string {
  try {
    if (!canvas) return WHITE;
    const W = canvas.width;
    const H = canvas.height;
    if (W < 4 || H < 4) return WHITE;
    const ctx = canvas.getContext('2d', { willReadFrequently: true });
    if (!ctx) return WHITE;
    const clamp = (v: number, hi: number) => Math.min(hi, Math.max(0, v));
    const left = clamp(Math.floor(box.x * W) - 2, W - 1);
    const top = clamp(Math.floor(box.y * H) - 2, H - 1);
    const right = Math.max(left, Math.min(W - 1, Math.ceil((box.x + box.width) * W) + 2));
    const bottom = Math.max(top, Math.min(H - 1, Math.ceil((box.y + box.height) * H) + 2));
    const reds: number[] = [];
    const greens: number[] = [];
    const blues: number[] = [];
    const sample = (px: number, py: number) => {
      const d = ctx.getImageData(px, py, 1, 1).data;
      if (d[3] > 200) {
        reds.push(d[0]);
        greens.push(d[1]);
        blues.push(d[2]);
      }
    };
    for (let i = 0; i <= 8; i++) {
      const px = Math.round(left + ((right - left) * i) / 8);
      const py = Math.round(top + ((bottom - top) * i) / 8);
      sample(px, top);
      sample(px, bottom);
      sample(left, py);
      sample(right, py);
    }
    if (reds.length === 0) return WHITE;
    const median = (values: number[]) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
    const hex = (v: number) => v.toString(16).padStart(2, '0');
    return `#${hex(median(reds))}${hex(median(greens))}${hex(median(blues))}`;
  } catch {
    return WHITE;
  }
}
