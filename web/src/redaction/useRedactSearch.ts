// The search both redaction surfaces run: the matches, the running flag, and
// the toasts for nothing found and for a failure, in each surface's words.
import { useState } from 'react';
import { errorText } from '../shared/errorText';
import { appStore } from '../state/store';
import { findRedactMatches } from './findText';
import type { RedactMatch } from './findText';
import { newId } from './newId';

export interface RedactSearchWords {
  /** Follows the query in double quotes when nothing is found. */
  notFound: string;
  /** Goes before the error's text. */
  failed: string;
}

export function useRedactSearch(words: RedactSearchWords) {
  const [matches, setMatches] = useState<RedactMatch[]>([]);
  const [searching, setSearching] = useState(false);

  /** Finds the query in the active document's own text; a blank query does nothing. */
  const find = async (query: string, caseSensitive: boolean) => {
    const store = appStore.getState();
    const tab = store.getActiveTab();
    if (!query.trim() || !tab) return;
    setSearching(true);
    setMatches([]);
    try {
      const found = await findRedactMatches(tab.pdfBytes, query, caseSensitive, newId);
      // Matches belong to the document searched: another one shown meanwhile gets none of them.
      if (appStore.getState().activeTabId !== tab.id) return;
      setMatches(found);
      if (found.length === 0) store.showToast(`"${query}" ${words.notFound}`, 'info');
    } catch (error) {
      store.showToast(`${words.failed}${errorText(error)}`, 'error');
    } finally {
      setSearching(false);
    }
  };

  const toggle = (id: string) => setMatches((list) => list.map((m) => (m.id === id ? { ...m, selected: !m.selected } : m)));

  return { matches, setMatches, searching, find, toggle };
}
