// A stamp's lettering sized to its box, in screen pixels.
export function stampLettering(boxWidth: number, boxHeight: number, text: string | null | undefined) {
  const W = Math.max(24, boxWidth);
  const H = Math.max(16, boxHeight);
  const n = Math.max(1, (text || 'APPROVED').length);
  return {
    fontSize: Math.max(8, Math.min(0.54 * H, (0.84 * W) / (0.72 * n))),
    borderWidth: Math.max(1.5, Math.min(4.5, 0.06 * H)),
  };
}
