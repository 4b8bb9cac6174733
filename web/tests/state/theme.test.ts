import { describe, expect, it } from 'vitest';
import { applyTheme, loadDarkMode, saveDarkMode, THEME_STORAGE_KEY } from '../../src/state/theme';

function memoryStorage(initial: Record<string, string> = {}) {
  const values = new Map(Object.entries(initial));
  return {
    values,
    getItem: (key: string) => values.get(key) ?? null,
    setItem: (key: string, value: string) => void values.set(key, value),
  };
}

describe('theme', () => {
  it.each([
    ['nothing stored', {}, true],
    ['"light"', { [THEME_STORAGE_KEY]: 'light' }, false],
    ['"dark"', { [THEME_STORAGE_KEY]: 'dark' }, true],
    ['"Light" (another case)', { [THEME_STORAGE_KEY]: 'Light' }, true],
    ['" light" (padded)', { [THEME_STORAGE_KEY]: ' light' }, true],
  ])('starts dark unless exactly "light" is stored: %s', (_label, stored, dark) => {
    expect(loadDarkMode(memoryStorage(stored))).toBe(dark);
  });

  it('stores the choice so the next start reads it back', () => {
    const storage = memoryStorage();
    saveDarkMode(false, storage);
    expect(storage.values.get(THEME_STORAGE_KEY)).toBe('light');
    expect(loadDarkMode(storage)).toBe(false);
    saveDarkMode(true, storage);
    expect(storage.values.get(THEME_STORAGE_KEY)).toBe('dark');
    expect(loadDarkMode(storage)).toBe(true);
  });

  it('survives storage that fails or is missing', () => {
    const broken = {
      getItem: (): string | null => {
        throw new Error('SecurityError');
      },
      setItem: () => {
        throw new Error('QuotaExceededError');
      },
    };
    expect(loadDarkMode(broken)).toBe(true);
    expect(() => saveDarkMode(false, broken)).not.toThrow();
    expect(loadDarkMode(null)).toBe(true);
  });

  it('uses the window local storage by default', () => {
    localStorage.removeItem(THEME_STORAGE_KEY);
    expect(loadDarkMode()).toBe(true);
    saveDarkMode(false);
    expect(localStorage.getItem(THEME_STORAGE_KEY)).toBe('light');
    expect(loadDarkMode()).toBe(false);
    localStorage.removeItem(THEME_STORAGE_KEY);
  });

  it('marks the document element with the theme name', () => {
    applyTheme(false);
    expect(document.documentElement.dataset.theme).toBe('light');
    applyTheme(true);
    expect(document.documentElement.dataset.theme).toBe('dark');
  });
});
