/**
 * Lower case that keeps every character's index ("İ" would otherwise grow by
 * one), so positions found in the folded text apply to the text as read.
 */
export function foldCaseKeepingIndex(text: string): string {
  const lower = text.toLowerCase();
  if (lower.length === text.length) return lower;
  return [...text].map((c) => (c.toLowerCase().length === c.length ? c.toLowerCase() : c)).join('');
}
