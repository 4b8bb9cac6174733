import { afterEach, describe, expect, it, vi } from 'vitest';
import { AppRoot } from '../../src/app/AppRoot';
import type { AnnotationItem } from '../../src/backend/records';
import { appStore } from '../../src/state/store';
import { emitShellEvent, installFakeBridge, removeFakeBridge, shellListenerCount } from '../support/fakeBridge';
import { mount, pressKey, resetAppStore, run } from '../support/mount';

const state = () => appStore.getState();
const mark = (id: string): AnnotationItem => ({ id, page: 1, kind: 'highlight', x: 0, y: 0, width: 0.1, height: 0.1, color: '#FFEB3B' });

function openDocument(path = '/d/three.pdf') {
  run(() => state().openTab(path, path.split('/').pop()!, new Uint8Array([1]), null));
}

afterEach(() => {
  resetAppStore();
  removeFakeBridge();
  delete document.documentElement.dataset.theme;
  document.body.innerHTML = '';
});

describe('AppRoot', () => {
  it('lays out the window and keeps the theme attribute on the store', () => {
    const { query, unmount } = mount(<AppRoot />);
    for (const id of ['app-shell', 'ribbon-header', 'tab-strip', 'viewer-slot', 'status-bar']) {
      expect(query(`[data-testid="${id}"]`), id).not.toBeNull();
    }
    expect(query('[data-testid="status-bar"]')!.textContent).toContain('No document open');
    expect(document.documentElement.dataset.theme).toBe(state().darkMode ? 'dark' : 'light');
    run(() => state().toggleDarkMode());
    expect(document.documentElement.dataset.theme).toBe(state().darkMode ? 'dark' : 'light');
    unmount();
  });

  it('marks the document area as a drop target only while a split document is shown', () => {
    const { query, unmount } = mount(<AppRoot />);
    openDocument('/d/a.pdf');
    openDocument('/d/b.pdf');
    const area = () => query('[data-testid="document-area"]')!;
    expect(area().hasAttribute('data-tab-id')).toBe(false);
    run(() => state().setSplitTabId(state().tabs[0].id));
    expect(area().dataset.tabName).toBe('b.pdf');
    run(() => state().setHoveredDropTabId(state().activeTabId));
    expect(area().textContent).toContain('Drop here to move page to b.pdf');
    unmount();
  });

  it('undoes with Ctrl+Z, except in a text field and while a command runs', () => {
    const { container, unmount } = mount(<AppRoot />);
    openDocument();
    run(() => state().addAnnotation(mark('a')));
    run(() => state().addAnnotation(mark('b')));

    expect(pressKey({ key: 'z', ctrlKey: true }).defaultPrevented).toBe(true);
    expect(state().getActiveTab()!.annotations).toHaveLength(1);

    const field = document.createElement('input');
    container.appendChild(field);
    expect(pressKey({ key: 'z', ctrlKey: true }, field).defaultPrevented).toBe(false);
    expect(state().getActiveTab()!.annotations).toHaveLength(1);

    run(() => state().setBusy('Saving changes to PDF...'));
    expect(pressKey({ key: 'z', ctrlKey: true }).defaultPrevented).toBe(true);
    expect(state().getActiveTab()!.annotations).toHaveLength(1);
    run(() => state().setBusy(null));

    pressKey({ key: 'Z', ctrlKey: true, shiftKey: true });
    expect(state().getActiveTab()!.annotations).toHaveLength(2);
    pressKey({ key: '=', ctrlKey: true });
    expect(state().getActiveTab()!.zoom).toBe(1.3);
    unmount();
    // The listener goes with the root.
    expect(pressKey({ key: 'z', ctrlKey: true }).defaultPrevented).toBe(false);
  });

  it('Ctrl+S saves through the back end, and a second Ctrl+S during the save starts nothing', async () => {
    let finishSave: (value: Uint8Array) => void = () => {};
    const calls = installFakeBridge((cmd) => {
      if (cmd === 'save_working_pdf') return new Promise<Uint8Array>((resolve) => (finishSave = resolve));
      if (cmd === 'get_pdf_info') throw 'no info';
      // The start-up update check, should a slow run reach its time.
      if (cmd === 'check_app_update') return { online: false, hasUpdate: false };
      return null;
    });
    const { unmount } = mount(<AppRoot />);
    openDocument();
    run(() => state().addAnnotation(mark('a')));
    pressKey({ key: 's', ctrlKey: true });
    expect(state().busyMessage).toBe('Saving changes to PDF...');
    expect(pressKey({ key: 's', ctrlKey: true }).defaultPrevented).toBe(true);
    expect(pressKey({ key: 'S', ctrlKey: true, shiftKey: true }).defaultPrevented).toBe(true);
    const commands = () => calls.map((c) => c.cmd).filter((cmd) => cmd !== 'check_app_update');
    await vi.waitFor(() => expect(commands()).toEqual(['save_working_pdf']));
    finishSave(new Uint8Array([1, 2]));
    await vi.waitFor(() => expect(state().busyMessage).toBeNull());
    expect(state().getActiveTab()!.isDirty).toBe(false);
    unmount();
  });

  it('the window close button asks while documents are unsaved, and closes at once otherwise', async () => {
    const calls = installFakeBridge();
    const { query, unmount } = mount(<AppRoot />);
    expect(shellListenerCount('close-requested')).toBe(1);
    openDocument('/d/a.pdf');
    run(() => state().addAnnotation(mark('a')));
    run(() => emitShellEvent('close-requested'));
    expect(query('[data-testid="confirm-dialog"]')!.textContent).toContain('There are 1 document(s) with unsaved changes:');
    expect(query('[data-testid="confirm-details"]')!.textContent).toBe('a.pdf');
    run(() => state().closeDialog());
    run(() => state().undo());
    run(() => emitShellEvent('close-requested'));
    await vi.waitFor(() => expect(calls.map((c) => c.cmd)).toContain('plugin:window|destroy'));
    unmount();
    expect(shellListenerCount('close-requested')).toBe(0);
  });
});
