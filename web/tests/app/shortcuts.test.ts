import { describe, expect, it } from 'vitest';
import { decideShortcut, isTextField, SHORTCUTS, type ShortcutContext, type ShortcutKey } from '../../src/app/shortcuts';

const key = (spec: string): ShortcutKey => {
  const parts = spec.split('+').filter(Boolean);
  const name = spec.endsWith('++') ? '+' : parts[parts.length - 1];
  return {
    key: name,
    ctrlKey: parts.includes('Ctrl'),
    metaKey: parts.includes('Meta'),
    shiftKey: parts.includes('Shift'),
  };
};

const normal: ShortcutContext = { hasActiveTab: true, isFullScreen: false, isBusy: false, inTextField: false };

describe('keyboard shortcuts', () => {
  it.each([
    ['F11', normal, 'fullScreenF11'],
    ['F11', { ...normal, hasActiveTab: false }, null],
    ['F11', { ...normal, isFullScreen: true }, 'fullScreenF11'],
    ['Ctrl+l', { ...normal, isFullScreen: true }, 'fullScreen'],
    ['Ctrl+s', normal, 'save'],
    ['Meta+s', normal, 'save'],
    ['Ctrl+Shift+S', normal, 'saveAs'],
    ['Ctrl+S', { ...normal, isFullScreen: true }, null],
    ['Ctrl+s', { ...normal, inTextField: true }, 'save'],
    ['Ctrl+o', { ...normal, hasActiveTab: false }, 'open'],
    ['Ctrl+p', { ...normal, inTextField: true }, 'print'],
    ['Ctrl+f', normal, 'find'],
    ['Ctrl+f', { ...normal, hasActiveTab: false }, null],
    ['Ctrl+z', normal, 'undo'],
    ['Ctrl+Shift+Z', normal, 'redo'],
    ['Ctrl+y', normal, 'redoY'],
    ['Ctrl+z', { ...normal, inTextField: true }, null],
    ['Ctrl+y', { ...normal, inTextField: true }, null],
    ['Ctrl+z', { ...normal, isFullScreen: true }, null],
    ['Ctrl+=', normal, 'zoomIn'],
    ['Ctrl++', normal, 'zoomIn'],
    ['Ctrl+-', normal, 'zoomOut'],
    ['Ctrl+0', normal, 'zoomReset'],
    ['Ctrl+0', { ...normal, hasActiveTab: false }, null],
    ['s', normal, null],
    ['z', normal, null],
    ['Shift+F10', normal, null],
  ] as const)('%s in %j is %s', (spec, context, id) => {
    expect(decideShortcut(key(spec), context)?.shortcut.id ?? null).toBe(id);
  });

  it.each([
    ['Ctrl+s', false],
    ['Ctrl+Shift+S', false],
    ['Ctrl+o', false],
    ['Ctrl+p', false],
    ['Ctrl+z', false],
    ['Ctrl+Shift+Z', false],
    ['Ctrl+y', false],
    ['F11', true],
    ['Ctrl+f', true],
    ['Ctrl+=', true],
  ])('while a command runs, %s is still taken from the web view and runs: %s', (spec, runs) => {
    const decision = decideShortcut(key(spec), { ...normal, isBusy: true });
    expect(decision).not.toBeNull();
    expect(decision!.run).toBe(runs);
  });

  it('no key is claimed by two records', () => {
    const samples = ['F11', 'Ctrl+l', 'Ctrl+s', 'Ctrl+Shift+S', 'Ctrl+o', 'Ctrl+p', 'Ctrl+f', 'Ctrl+z', 'Ctrl+Shift+Z', 'Ctrl+y', 'Ctrl+=', 'Ctrl++', 'Ctrl+-', 'Ctrl+0'];
    for (const sample of samples) {
      const claims = SHORTCUTS.filter((shortcut) => shortcut.matches(key(sample))).map((s) => s.id);
      expect(claims, sample).toHaveLength(1);
    }
  });

  it('knows where keys type text', () => {
    document.body.innerHTML =
      '<input id="i"><textarea id="t"></textarea><div contenteditable="true"><span id="e">x</span></div><button id="b"></button>' +
      '<input id="n" type="number"><input id="r" type="range"><input id="c" type="checkbox">';
    expect(['i', 't', 'e', 'b', 'n', 'r', 'c'].map((id) => isTextField(document.getElementById(id)))).toEqual([
      true,
      true,
      true,
      false,
      true,
      false,
      false,
    ]);
    expect(isTextField(null)).toBe(false);
  });
});
