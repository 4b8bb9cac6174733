// The colour theme: dark unless the user chose light. The choice is kept in
// the window's local storage so it survives a restart.

export const THEME_STORAGE_KEY = 'rovozirov_theme';

export type ThemeName = 'dark' | 'light';

type ThemeStorage = Pick<Storage, 'getItem' | 'setItem'>;

function defaultStorage(): ThemeStorage | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage;
  } catch {
    // Storage can be unreachable (blocked or broken); the theme still works.
    return null;
  }
}

/** True unless the stored choice (null when absent) is exactly "light". */
export function darkModeFromStored(text: string | null | undefined): boolean {
  return text !== 'light';
}

export function loadDarkMode(storage: ThemeStorage | null = defaultStorage()): boolean {
  try {
    return darkModeFromStored(storage?.getItem(THEME_STORAGE_KEY));
  } catch {
    return true;
  }
}

/** Stores the choice; a failed write leaves the running page in the new theme. */
export function saveDarkMode(darkMode: boolean, storage: ThemeStorage | null = defaultStorage()): void {
  try {
    storage?.setItem(THEME_STORAGE_KEY, darkMode ? 'dark' : 'light');
  } catch {
    // Ignored: the theme switches for this run either way.
  }
}

export function themeName(darkMode: boolean): ThemeName {
  return darkMode ? 'dark' : 'light';
}

/** The light theme's style rules apply wherever this attribute says "light". */
export function applyTheme(darkMode: boolean, root: HTMLElement = document.documentElement): void {
  root.dataset.theme = themeName(darkMode);
}
