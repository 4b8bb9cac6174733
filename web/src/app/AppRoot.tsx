import { useEffect, useState } from 'react';
import iconUrl from '../assets/rovozirov-icon.png';
import { applyTheme, loadDarkMode } from '../state/theme';

/**
 * The application root. It owns the theme attribute of the document element,
 * written on mount and whenever the theme changes.
 */
export function AppRoot() {
  const [darkMode] = useState(loadDarkMode);

  useEffect(() => {
    applyTheme(darkMode);
  }, [darkMode]);

  return (
    <div className="rz-app-shell" data-testid="app-shell">
      <header className="rz-app-header">
        <img className="rz-app-logo" src={iconUrl} alt="" draggable={false} />
        <span className="rz-app-title">RovoziRov</span>
      </header>
      <main className="rz-app-main" />
      <footer className="rz-app-status" />
    </div>
  );
}
