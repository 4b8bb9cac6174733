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

/**
 * One step towards letters that keep the whole word inside the box. The rule
 * above assumes letters of a certain width; a wider face would cut the word
 * off at both ends. `measured` is the word's width drawn at `size` pixels and
 * `room` the width inside the border. The engine draws letters at whole
 * pixels, so the width is no straight function of a fractional size: each
 * step goes down by a whole pixel at least, and never below the rule's
 * smallest letters, so the steps end.
 */
export function shrunkStampSize(size: number, measured: number, room: number): number {
  if (!(measured > room) || size <= 8) return size;
  return Math.max(8, Math.min(size - 1, Math.floor((size * room) / measured)));
}
