// The font vocabulary shared by the editors, the page overlay and the layout
// analysis, so a family picked in one place draws and exports the same way
// everywhere.

export const FONT_FAMILIES = [
  'Arial',
  'Calibri',
  'Helvetica',
  'Segoe UI',
  'Verdana',
  'Tahoma',
  'Trebuchet MS',
  'Times New Roman',
  'Cambria',
  'Georgia',
  'Garamond',
  'Palatino',
  'Courier New',
  'Consolas',
] as const;

export type FontFamily = (typeof FONT_FAMILIES)[number];

export interface FontClassification {
  fontFamily: FontFamily;
  bold: boolean;
  italic: boolean;
}

const CSS_STACKS: Record<FontFamily, string> = {
  Arial: 'Arial, Helvetica, sans-serif',
  Calibri: "Calibri, 'Segoe UI', Arial, sans-serif",
  Helvetica: 'Helvetica, Arial, sans-serif',
  'Segoe UI': "'Segoe UI', Tahoma, sans-serif",
  Verdana: 'Verdana, Geneva, sans-serif',
  Tahoma: 'Tahoma, Geneva, sans-serif',
  'Trebuchet MS': "'Trebuchet MS', Helvetica, sans-serif",
  'Times New Roman': "'Times New Roman', Times, Georgia, serif",
  Cambria: "Cambria, Georgia, 'Times New Roman', serif",
  Georgia: "Georgia, 'Times New Roman', serif",
  Garamond: 'Garamond, Georgia, serif',
  Palatino: "'Palatino Linotype', 'Book Antiqua', Palatino, serif",
  'Courier New': "'Courier New', Courier, monospace",
  Consolas: "Consolas, 'Courier New', monospace",
};

/** Any family name onto the list; unknown or empty names become Arial. */
export function normalizeFontFamily(name?: string | null): FontFamily {
  if (!name) return 'Arial';
  // The two PostScript base names, exactly as PDFs write them.
  if (name === 'Times') return 'Times New Roman';
  if (name === 'Courier') return 'Courier New';
  const lower = name.toLowerCase();
  return FONT_FAMILIES.find((family) => family.toLowerCase() === lower) ?? 'Arial';
}

export function fontCssStack(name?: string | null): string {
  return CSS_STACKS[normalizeFontFamily(name)];
}

const SUBSET_TAG = /^[A-Z]{6}\+/;
// A style suffix after a separator, ending a word: "Arial,Bd", "Foo-B", "Tahoma-BI".
const BOLD_SUFFIX = /[-_,](?:bd|b)(?![\p{L}\p{N}_])/u;
const ITALIC_SUFFIX = /[-_,](?:it|i|bi)(?![\p{L}\p{N}_])/u;

const FAMILY_WORDS: ReadonlyArray<[readonly string[], FontFamily]> = [
  [['calibri'], 'Calibri'],
  [['cambria'], 'Cambria'],
  [['times'], 'Times New Roman'],
  [['georgia'], 'Georgia'],
  [['garamond'], 'Garamond'],
  [['palatino', 'bookantiqua'], 'Palatino'],
  [['consolas'], 'Consolas'],
  [['courier', 'mono'], 'Courier New'],
  [['segoe'], 'Segoe UI'],
  [['verdana'], 'Verdana'],
  [['tahoma'], 'Tahoma'],
  [['trebuchet'], 'Trebuchet MS'],
  [['helvetica'], 'Helvetica'],
  [['arial'], 'Arial'],
];

/**
 * Guesses family, weight and slant from a PDF font name (possibly subset-tagged)
 * and the renderer's generic family hint (serif, sans-serif, monospace).
 */
export function classifyPdfFont(fontName?: string | null, familyHint?: string | null): FontClassification {
  const n = (fontName ?? '').replace(SUBSET_TAG, '').toLowerCase();
  const h = (familyHint ?? '').toLowerCase();
  const bold = ['bold', 'black', 'heavy', 'demi'].some((w) => n.includes(w)) || BOLD_SUFFIX.test(n);
  const italic = ['italic', 'oblique', 'slanted'].some((w) => n.includes(w)) || ITALIC_SUFFIX.test(n);
  return { fontFamily: familyOf(n, h), bold, italic };
}

function familyOf(n: string, h: string): FontFamily {
  for (const [words, family] of FAMILY_WORDS) {
    if (words.some((w) => n.includes(w))) return family;
  }
  if (h.includes('mono')) return 'Courier New';
  if (h.includes('serif') && !h.includes('sans')) return 'Times New Roman';
  return 'Arial';
}
