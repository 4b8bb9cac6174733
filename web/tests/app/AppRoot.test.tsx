import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, describe, expect, it } from 'vitest';
import { AppRoot } from '../../src/app/AppRoot';
import { THEME_STORAGE_KEY } from '../../src/state/theme';

// React's act() needs this flag outside its own test renderer.
(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

function mount() {
  const container = document.createElement('div');
  document.body.appendChild(container);
  const root = createRoot(container);
  act(() => root.render(<AppRoot />));
  return { container, unmount: () => act(() => root.unmount()) };
}

afterEach(() => {
  localStorage.clear();
  delete document.documentElement.dataset.theme;
  document.body.innerHTML = '';
});

describe('AppRoot', () => {
  it.each([
    ['a first start', null, 'dark'],
    ['a stored light theme', 'light', 'light'],
    ['an unknown stored value', 'Light', 'dark'],
  ])('shows the page shell and sets the theme on %s', (_label, stored, theme) => {
    if (stored !== null) localStorage.setItem(THEME_STORAGE_KEY, stored);
    const { container, unmount } = mount();
    expect(container.querySelector('[data-testid="app-shell"]')).not.toBeNull();
    expect(document.documentElement.dataset.theme).toBe(theme);
    unmount();
  });
});
