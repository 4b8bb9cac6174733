/**
 * A stable top-down merge sort. Page text is ordered with comparisons that are
 * not always transitive (items on a slope compare by x with their neighbours and
 * by y with items further away); the order that then comes out depends on the
 * procedure, so the page uses this one everywhere instead of the engine's own
 * `Array.prototype.sort`, which differs between engines. Returns a new array; the
 * input is left as it is.
 */
export function mergeSort<T>(items: readonly T[], compare: (a: T, b: T) => number): T[] {
  const out = items.slice();
  if (out.length < 2) return out;
  const scratch = new Array<T>(out.length);
  sortRange(out, scratch, 0, out.length, compare);
  return out;
}

function sortRange<T>(a: T[], scratch: T[], lo: number, hi: number, compare: (x: T, y: T) => number): void {
  if (hi - lo < 2) return;
  const mid = (lo + hi) >>> 1;
  sortRange(a, scratch, lo, mid, compare);
  sortRange(a, scratch, mid, hi, compare);
  // Already in order across the seam: nothing to merge.
  if (compare(a[mid - 1], a[mid]) <= 0) return;
  let i = lo;
  let j = mid;
  let k = lo;
  while (i < mid && j < hi) {
    // Ties take the left item first, which keeps the sort stable.
    if (compare(a[j], a[i]) < 0) scratch[k++] = a[j++];
    else scratch[k++] = a[i++];
  }
  while (i < mid) scratch[k++] = a[i++];
  while (j < hi) scratch[k++] = a[j++];
  for (let m = lo; m < hi; m++) a[m] = scratch[m];
}
