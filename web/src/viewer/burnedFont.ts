// The face a note or a text field is burned into the page in: Helvetica while
// every character fits WinAnsi (Windows-1252), else the embedded DejaVu Sans.
// The box on screen shows its text in a face of the same widths (Liberation
// Sans stands in for Helvetica), so its lines break where the saved page's do.
import { fontCssStack } from '../text/fonts';

// The characters Windows-1252 places in 0x80..0x9F.
const HIGH_ROW = new Set([
  0x20ac, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160, 0x2039, 0x0152, 0x017d, 0x2018,
  0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0x017e, 0x0178,
]);

function inWinAnsi(code: number): boolean {
  return (code >= 0x20 && code <= 0x7e) || (code >= 0xa0 && code <= 0xff) || HIGH_ROW.has(code);
}

/** Whether the text holds a character the standard fonts cannot draw (controls and U+FFFD draw as "?" anyway). */
export function needsUnicodeFace(text: string): boolean {
  for (const char of text) {
    const code = char.codePointAt(0) ?? 0;
    if (code < 0x20 || code === 0xfffd || inWinAnsi(code)) continue;
    return true;
  }
  return false;
}

export function burnedFontStack(text: string | null | undefined): string {
  return needsUnicodeFace(text ?? '') ? "'DejaVu Sans', sans-serif" : fontCssStack('Helvetica');
}
