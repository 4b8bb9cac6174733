import { describe, expect, it } from 'vitest';
import { burnedFontStack, needsUnicodeFace } from '../../src/viewer/burnedFont';

describe('needsUnicodeFace', () => {
  it.each([
    ['', false],
    ['Plain words (and) \\ back-slashes', false],
    ['Café crème, œuvre, 5 € — “quoted” ™ Ÿ', false],
    ['tabs\tand\nbreaks\r', false],
    ['unreadable \uFFFD byte', false],
    ['Καλημέρα', true],
    ['Привет', true],
    ['你好', true],
    ['Latin then one Ω', true],
    ['emoji 😀', true],
  ])('%j -> %s', (text, expected) => {
    expect(needsUnicodeFace(text)).toBe(expected);
  });
});

describe('burnedFontStack', () => {
  it('shows Latin in the Helvetica stack and other scripts in DejaVu Sans', () => {
    expect(burnedFontStack('Note')).toMatch(/^Helvetica/);
    expect(burnedFontStack(undefined)).toMatch(/^Helvetica/);
    expect(burnedFontStack('Σημείωση')).toBe("'DejaVu Sans', sans-serif");
  });
});
