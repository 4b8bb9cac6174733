// Hooks for components that need a list out of the store without
// re-rendering on every change of the tabs (a page turn replaces the list).
import { useRef } from 'react';
import { useAppStore } from './store';
import type { AppState } from './store';

function sameRecords<T extends object>(a: readonly T[], b: readonly T[]): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) {
    const x = a[i] as Record<string, unknown>;
    const y = b[i] as Record<string, unknown>;
    const keys = Object.keys(x);
    if (keys.length !== Object.keys(y).length) return false;
    for (const key of keys) if (!Object.is(x[key], y[key])) return false;
  }
  return true;
}

/**
 * A list of flat records derived from the store; the component re-renders
 * only when a record's value changes, not when the list is merely rebuilt.
 */
export function useAppStoreRecords<T extends object>(selector: (state: AppState) => T[]): T[] {
  const previous = useRef<T[] | null>(null);
  return useAppStore((state) => {
    const next = selector(state);
    if (previous.current && sameRecords(previous.current, next)) return previous.current;
    previous.current = next;
    return next;
  });
}
