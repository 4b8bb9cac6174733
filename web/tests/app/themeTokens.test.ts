// @vitest-environment node
// The style sheet's themes are token tables; a token added to one table and
// forgotten in another would leave a surface dark in the light theme, or
// light inside presentation mode. These checks read the tables themselves.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';

const css = readFileSync(fileURLToPath(new URL('../../src/index.css', import.meta.url)), 'utf8');

/** The custom properties declared by the rule with exactly this selector list. */
function tokens(selector: string): Map<string, string> {
  const start = css.indexOf(`${selector} {`);
  expect(start, selector).toBeGreaterThanOrEqual(0);
  const body = css.slice(css.indexOf('{', start) + 1, css.indexOf('}', start));
  const found = new Map<string, string>();
  for (const match of body.matchAll(/(--rz-[\w-]+):\s*([^;]+);/g)) found.set(match[1], match[2].trim());
  return found;
}

const dark = tokens(':root');
const light = tokens("[data-theme='light']");
const presentation = tokens("[data-theme='light'] [data-presentation='true']");
const keptText = tokens("[data-theme='light'] [data-presentation='true'],\n[data-theme='light'] .rz-keep-dark");
const solid = tokens('.rz-on-solid');
const primary = tokens('.rz-button-primary');
const danger = tokens('.rz-button-danger');

// Text tokens that follow the theme everywhere, presentation mode included.
const FOLLOW_THEME = new Set(['--rz-text-emerald', '--rz-text-emerald-200', '--rz-success-text-soft', '--rz-text-amber', '--rz-text-amber-200', '--rz-text-sky']);

describe('theme tokens', () => {
  it('gives every light replacement a dark base value', () => {
    for (const name of light.keys()) expect(dark.has(name), name).toBe(true);
  });

  it('turns the light surfaces and texts of the table light', () => {
    expect(light.get('--rz-app-bg')).toBe('#f1f5f9');
    expect(light.get('--rz-dialog-panel')).toBe('#ffffff');
    expect(light.get('--rz-page-area')).toBe('#e2e8f0');
    expect(light.get('--rz-border-600')).toBe('#cbd5e1');
    expect(light.get('--rz-text')).toBe('#0f172a');
    expect(light.get('--rz-text-white')).toBe('#0f172a');
    expect(light.get('--rz-text-400')).toBe('#475569');
    expect(light.get('--rz-text-sky')).toBe('#0369a1');
    // Emerald 300 text, the soft success colour, darkens like the other emerald texts.
    expect(dark.get('--rz-success-text-soft')).toBe('#6ee7b7');
    expect(light.get('--rz-success-text-soft')).toBe('#047857');
  });

  it('keeps the fixed surfaces, accent and state colours out of the light theme', () => {
    for (const name of dark.keys()) {
      if (FOLLOW_THEME.has(name)) continue;
      if (/^--rz-(keep|accent|presentation|success|danger|warning|info|edit|teal|z-|font)/.test(name)) {
        expect(light.has(name), name).toBe(false);
      }
    }
  });

  it('puts every dark value back inside presentation mode, but the theme-following texts', () => {
    const restored = new Map([...presentation, ...keptText]);
    for (const name of light.keys()) {
      if (FOLLOW_THEME.has(name)) {
        expect(restored.has(name), name).toBe(false);
      } else {
        expect(restored.get(name), name).toBe(dark.get(name));
      }
    }
  });

  it('puts the dark text colours back on surfaces that stay dark', () => {
    for (const name of ['--rz-text', '--rz-text-white', '--rz-text-200', '--rz-text-300', '--rz-text-400', '--rz-text-hover']) {
      expect(keptText.get(name), name).toBe(dark.get(name));
    }
  });

  it.each([
    ['primary', primary],
    ['danger', danger],
  ])('writes a solid %s button in white, hovered or not', (kind, button) => {
    expect(new RegExp(`\\.rz-button-${kind} \\{[^}]*\\bcolor: #ffffff;`).test(css)).toBe(true);
    expect(button.get('--rz-text-200')).toBe('#ffffff');
    expect(button.get('--rz-text-hover')).toBe('#ffffff');
  });

  it('keeps every text token white on solid coloured controls', () => {
    for (const name of ['--rz-text', '--rz-text-white', '--rz-text-200', '--rz-text-300', '--rz-text-400', '--rz-text-hover']) {
      expect(solid.get(name), name).toBe('#ffffff');
    }
  });
});
