// The store fields kept between runs, each under its local storage key. The
// store reads them once when it is made; one subscriber writes a field back
// whenever it changes. A storage that fails is ignored both ways: the value
// then lives only until the page closes.
import { darkModeFromStored, THEME_STORAGE_KEY } from './theme';
import type { SavedSignature } from './types';

export const SAVED_SIGNATURES_STORAGE_KEY = 'rovozirov_saved_signatures_v1';
export const FAVORITE_TOOLS_STORAGE_KEY = 'rovozirov_favorite_tools_v1';

export type SettingsStorage = Pick<Storage, 'getItem' | 'setItem'>;

export interface PersistedFields {
  darkMode: boolean;
  savedSignatures: SavedSignature[];
  /**
   * The pinned tools' ids in the order pinned. Kept exactly as stored: an
   * entry that names no tool stays, so a newer build's pin survives.
   */
  favoriteTools: readonly unknown[];
}

interface PersistedSetting<K extends keyof PersistedFields> {
  field: K;
  key: string;
  /** The stored text (null when absent) as the field's value. */
  read(text: string | null): PersistedFields[K];
  write(value: PersistedFields[K]): string;
}

function isSavedSignature(value: unknown): value is SavedSignature {
  if (typeof value !== 'object' || value === null) return false;
  const record = value as Record<string, unknown>;
  return typeof record.id === 'string' && typeof record.label === 'string' && typeof record.dataUrl === 'string';
}

export function parseSavedSignatures(text: string | null): SavedSignature[] {
  if (!text) return [];
  try {
    const value: unknown = JSON.parse(text);
    return Array.isArray(value) ? value.filter(isSavedSignature) : [];
  } catch {
    return [];
  }
}

/** Any array as it stands; anything else (absent, not JSON, not an array) pins nothing. */
export function parseFavoriteTools(text: string | null): unknown[] {
  if (!text) return [];
  try {
    const value: unknown = JSON.parse(text);
    return Array.isArray(value) ? value : [];
  } catch {
    return [];
  }
}

const darkModeSetting: PersistedSetting<'darkMode'> = {
  field: 'darkMode',
  key: THEME_STORAGE_KEY,
  read: darkModeFromStored,
  write: (dark) => (dark ? 'dark' : 'light'),
};

const signaturesSetting: PersistedSetting<'savedSignatures'> = {
  field: 'savedSignatures',
  key: SAVED_SIGNATURES_STORAGE_KEY,
  read: parseSavedSignatures,
  write: (list) => JSON.stringify(list),
};

const favoritesSetting: PersistedSetting<'favoriteTools'> = {
  field: 'favoriteTools',
  key: FAVORITE_TOOLS_STORAGE_KEY,
  read: parseFavoriteTools,
  write: (list) => JSON.stringify(list),
};

export const PERSISTED_SETTINGS = [darkModeSetting, signaturesSetting, favoritesSetting] as const;

export function defaultSettingsStorage(): SettingsStorage | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage;
  } catch {
    return null;
  }
}

function readText(storage: SettingsStorage | null, key: string): string | null {
  try {
    return storage ? storage.getItem(key) : null;
  } catch {
    return null;
  }
}

export function loadPersistedFields(storage: SettingsStorage | null): PersistedFields {
  return {
    darkMode: darkModeSetting.read(readText(storage, darkModeSetting.key)),
    savedSignatures: signaturesSetting.read(readText(storage, signaturesSetting.key)),
    favoriteTools: favoritesSetting.read(readText(storage, favoritesSetting.key)),
  };
}

interface Subscribable<S> {
  subscribe(listener: (state: S, previous: S) => void): () => void;
}

/** Writes each persisted field when it changes; answers the unsubscribe. */
export function persistFields<S extends PersistedFields>(store: Subscribable<S>, storage: SettingsStorage | null): () => void {
  return store.subscribe((state, previous) => {
    for (const setting of PERSISTED_SETTINGS) {
      const value = state[setting.field];
      if (Object.is(value, previous[setting.field])) continue;
      try {
        storage?.setItem(setting.key, (setting.write as (v: typeof value) => string)(value));
      } catch {
        // A full or blocked storage: the value stays in memory for this run.
      }
    }
  });
}
